/*
 * These tests feed small handmade occurrence lists to build_physical_occurrences and compare the
 * rows, or the refusal, that come back. The first test runs the list through sort_hierarchy_paths
 * beforehand, while the refusal cases are already written in the order the builder receives them.
 */
#include "design/internal/physical_hierarchy/occurrences.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::physical_hierarchy {
namespace {

TEST(PhysicalOccurrences, RowsNameTheirParents) {
  // Entry e leads to document e.
  std::vector<HierarchyEntry> entries;
  for (std::uint64_t e = 0; e < 8; ++e) entries.push_back({"E", 0, e, 0, -1, -1});
  // Listed out of order on purpose. Sorting gives {}, {3}, {3, 7}, {5}, so {3, 7} becomes row 2
  // with row 1 as its parent, and {5} hangs from row 0.
  std::vector<PhysicalOccurrence> occurrences{{{5}, 5, 0}, {{3, 7}, 7, 0}, {{}, 0, 0}, {{3}, 3, 0}};
  sort_hierarchy_paths(occurrences);
  auto rows = build_physical_occurrences(occurrences, entries);
  ASSERT_TRUE(rows) << rows.error().structured();
  EXPECT_EQ(*rows, (std::vector<PhysicalOccurrenceRow>{{std::nullopt, std::nullopt, 0, 0, 0},
                                                        {0, 3, 3, 0, 1},
                                                        {1, 7, 7, 0, 2},
                                                        {0, 5, 5, 0, 3}}));
  // No occurrences at all is accepted and yields no rows, not an error.
  auto none = build_physical_occurrences({}, entries);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(PhysicalOccurrences, MalformedTreesAreRefused) {
  std::vector<HierarchyEntry> entries;
  for (std::uint64_t e = 0; e < 8; ++e) entries.push_back({"E", 0, e, 0, -1, -1});
  // Path {4} now ends at document 2, while the case below claims document 5.
  entries[4].child_document = 2;
  struct Case {
    std::vector<PhysicalOccurrence> occurrences;
    const char* reason;
  };
  // The two occurrences of {3} differ in their last field, so the path alone decides what counts
  // as a duplicate. Entry 9 lies outside the eight entries and is refused with the same reason as
  // a wrong document.
  for (const Case& c : std::initializer_list<Case>{
           {{{{3}, 3, 0}}, "physical occurrence parent path was not materialized first"},
           {{{{}, 0, 0}, {{3, 7}, 7, 0}}, "physical occurrence parent path was not materialized first"},
           {{{{}, 0, 0}, {{3}, 3, 0}, {{3}, 3, 1}}, "physical occurrence path identity is duplicated"},
           {{{{}, 0, 0}, {{4}, 5, 0}}, "physical occurrence path does not end at its logical document"},
           {{{{}, 0, 0}, {{9}, 9, 0}}, "physical occurrence path does not end at its logical document"},
       }) {
    auto rows = build_physical_occurrences(c.occurrences, entries);
    ASSERT_FALSE(rows) << c.reason;
    EXPECT_EQ(rows.error().structured(),
              std::string("Invariant { phase: \"physical_hierarchy\", reason: \"") + c.reason + "\" }");
  }
}

}  // namespace
}  // namespace norvex::design::internal::physical_hierarchy
