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

// A pin of a part its component does not have shows in no part: the sheet tells of it as of a
// part shown that the component does not have, while pins of every part, of another part the
// component has, or of another display mode are read as they are drawn.
TEST(ComponentViews, TellOfPinsOfAPartTheirComponentDoesNotHave) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    std::optional<std::string> finding;
  };
  const std::string sheet(kSheet);
  const auto pin = [](int owner, int part, const char* more = "") {
    return "|RECORD=2|OwnerIndex=" + std::to_string(owner) + "|OwnerPartId=" + std::to_string(part) + more;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"pins of its parts", {sheet, "|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=1", pin(1, 1), pin(1, 2), pin(1, 0)},
            std::nullopt},
           {"another mode's pin",
            {sheet, "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|DisplayModeCount=2", pin(1, 7, "|OwnerPartDisplayMode=1")},
            std::nullopt},
           {"a part beyond its parts",
            {sheet, "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1", "|RECORD=34|OwnerIndex=1|Text=R1", pin(1, 1),
             pin(1, 2), pin(1, 3)},
            "1 component holds pins of a part it does not have, 2 of its pins left out (R1 has pins of part 2 of 1)"},
           {"a negative part, beside a component that has the part",
            {sheet, "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=UONE", pin(1, -1),
             "|RECORD=1|OwnerIndex=0|PartCount=4|CurrentPartId=2", pin(3, 3)},
            "1 component holds pins of a part it does not have, 1 of its pins left out (UniqueID UONE has pins of part -1 "
            "of 1)"},
           // Told once, as a part shown that it does not have.
           {"a part beyond its parts shown", {sheet, "|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=4", pin(1, 3)},
            std::nullopt},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unowned_part_pin_finding(read_schdoc({{"FileHeader", warehouse(c.records)}})), c.finding);
  }
}

}  // namespace
}  // namespace norvex::sch::schdoc
