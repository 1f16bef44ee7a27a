#include "sch/schdoc/schdoc_index.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::sch::schdoc {
namespace {

using testing::kSheet;
using testing::read_schdoc;
using testing::warehouse;

// A component that shows a part it does not have shows none of its pins of parts; the sheet
// tells of it, naming the component, while a component of several parts showing one of them,
// or one whose pins belong to every part, is read as it is drawn.
TEST(ComponentViews, TellOfComponentsShowingAPartTheyDoNotHave) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    std::optional<std::string> finding;
  };
  const std::string sheet(kSheet);
  const auto pin = [](int owner, int part) {
    return "|RECORD=2|OwnerIndex=" + std::to_string(owner) + "|OwnerPartId=" + std::to_string(part);
  };
  for (const Case& c : std::initializer_list<Case>{
           {"the part it has", {sheet, "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1", pin(1, 1)}, std::nullopt},
           {"one part of two",
            {sheet, "|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=2", pin(1, 1), pin(1, 2)},
            std::nullopt},
           {"pins of every part", {sheet, "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=9", pin(1, 0)}, std::nullopt},
           {"no part shown",
            {sheet, "|RECORD=1|OwnerIndex=0|PartCount=2", "|RECORD=34|OwnerIndex=1|Text=R1", pin(1, 1), pin(1, 0)},
            "1 component shows a part it does not have, 1 of its pins left out (R1 shows part 0 of 1)"},
           {"a part beyond its parts",
            {sheet, "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=5|UniqueID=UONE", pin(1, 1), pin(1, 1),
             "|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=-1", pin(4, 2)},
            "2 components show a part they do not have, 3 of their pins left out (UniqueID UONE shows part 5 of 1 and "
            "a component shows part -1 of 2)"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(missing_part_finding(read_schdoc({{"FileHeader", warehouse(c.records)}})), c.finding);
  }
}

}  // namespace
}  // namespace norvex::sch::schdoc
