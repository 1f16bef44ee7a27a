/*
 * Checks the number, kind and name lookups against each other on sample records, then sweeps the
 * numbers to count the kinds and probes gaps that must have none.
 */
#include "sch/record/record_kind.hpp"

#include "sch/sch_error.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace norvex::sch {
namespace {

TEST(RecordKindNames, EveryRecordNumberHasItsNameAndNoOtherNumberHasAKind) {
  struct Case {
    std::uint64_t number;
    const char* name;
  };
  for (const Case& c : std::initializer_list<Case>{{0, "Header"},          {1, "Component"},   {18, "Port"},
                                                    {22, "NoErc"},         {39, "Template"},   {48, "ImplParams"},
                                                    {108, "HarnessSplice"}, {129, "ObjectDefinition"},
                                                    {211, "CompileMask"},  {226, "Hyperlink"}}) {
    auto kind = record_kind_from_number(c.number);
    ASSERT_TRUE(kind.has_value()) << c.number;
    EXPECT_EQ(record_kind_name(*kind), c.name);
    EXPECT_EQ(record_number_of(*kind), c.number);
  }
  // A set counts distinct names, so two kinds sharing a name would leave fewer than 51.
  std::set<std::string> names;
  // Running to 299 also tries numbers that do not fit in the kind's single byte.
  for (std::uint64_t number = 0; number < 300; ++number) {
    if (auto kind = record_kind_from_number(number)) names.emplace(record_kind_name(*kind));
  }
  EXPECT_EQ(names.size(), 51u);
  // Gaps between listed numbers, and 227, the first one past Hyperlink.
  for (const std::uint64_t absent : {19u, 20u, 21u, 23u, 24u, 35u, 36u, 38u, 40u, 42u, 110u, 227u}) {
    EXPECT_FALSE(record_kind_from_number(absent).has_value()) << absent;
  }
}

}  // namespace
}  // namespace norvex::sch
