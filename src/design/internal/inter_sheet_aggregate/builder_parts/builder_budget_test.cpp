/*
 * Checks the parts the builder is made of, fed by hand instead of through a project: text budgets,
 * sorted lookup, the merging of harness relations and the grouping of ports by type. Apart from
 * the lookup test, each has its own budget and reads its counters afterwards, so the cost of an
 * operation is pinned together with its result.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_budget.hpp"

#include <gtest/gtest.h>

#include <string>

#include "design/internal/inter_sheet_aggregate/builder_parts/builder_test_support.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/harness_relations.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/occurrence_lists.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

// With 3 bytes for one text and 5 in total, "abc" and "de" fill the total exactly and "f" would
// make 6. The refused "abcd" adds nothing to the total, or "de" would no longer fit.
TEST(AggregateBuilderBudget, TextsAreBoundedAloneAndInTotal) {
  AggregateBuilderBudget budget;
  budget.limits.generated_string_bytes = 3;
  budget.limits.total_generated_string_bytes = 5;
  EXPECT_EQ(copy_generated_string(budget, "abc"), "abc");
  EXPECT_EQ(copy_generated_string(budget, "abcd").error().structured(),
            "LimitExceeded { phase: \"inter_sheet_aggregate_builder\", resource: \"generated_string_bytes\", actual: "
            "4, limit: 3, source_identity: None }");
  EXPECT_EQ(copy_generated_string(budget, ""), "");
  EXPECT_EQ(copy_generated_string(budget, "de"), "de");
  EXPECT_EQ(copy_generated_string(budget, "f").error().structured(),
            "LimitExceeded { phase: \"inter_sheet_aggregate_builder\", resource: \"total_generated_string_bytes\", "
            "actual: 6, limit: 5, source_identity: None }");
  EXPECT_EQ(budget.total_generated_string_bytes_used, 5u);
}

// The lookup is a binary search, so the list must already be in byte order. "AB" lies between its
// own prefix and a longer name, and "ab" is missed because case counts.
TEST(AggregateBuilderBudget, SortedLookupComparesBytes) {
  const SortedIndex<int> index{{"A", 1}, {"AB", 2}, {"ABC", 3}};
  ASSERT_NE(find_sorted_entry(index, "AB"), nullptr);
  EXPECT_EQ(*find_sorted_entry(index, "AB"), 2);
  EXPECT_EQ(find_sorted_entry(index, "ab"), nullptr);
}

TEST(HarnessRelationList, OneRelationPerEntryAndLeafGathersEveryMeeting) {
  std::vector<HarnessRelation> relations;
  HarnessRelationList list(relations);
  AggregateBuilderBudget budget;
  const local_aggregate::AggregateItem entry = testing::entry("E", "owner", "T", "e1");
  local_aggregate::HarnessLeaf plain;
  // The path runs from the outermost member to the leaf. The relation stores it reversed, as C, B,
  // A, and takes its leaf name from the last step, C.
  plain.path = {{"A", "T"}, {"B", "U"}, {"C", "V"}};
  local_aggregate::HarnessLeaf indexed = plain;
  indexed.member_index = 2;
  HarnessInterfaceOccurrence untyped{"", "p1", "E", "o1"};
  HarnessInterfaceOccurrence typed{"Power", "p1", "E", "o1"};
  HarnessInterfaceOccurrence other{"", "p2", "E", "o2"};
  ASSERT_TRUE(list.add_harness_relation(budget, "S", "C", entry, {untyped}, plain));
  // This meets the same symbol, entry and leaf again, so it joins the first relation. The typed
  // occurrence is the same port as the untyped one and merges with it; p2 is appended.
  ASSERT_TRUE(list.add_harness_relation(budget, "S", "C", entry, {typed, other}, plain));
  ASSERT_TRUE(list.add_harness_relation(budget, "S", "C", entry, {}, indexed));
  // Symbol ids differ by case here, so "s" starts a relation of its own, as the member index did
  // in the call before.
  ASSERT_TRUE(list.add_harness_relation(budget, "s", "C", entry, {}, plain));
  ASSERT_EQ(relations.size(), 3u);
  // Four calls cost three expansions: joining an existing relation is not charged as one.
  EXPECT_EQ(budget.total_harness_member_expansions_used, 3u);
  EXPECT_EQ(relations[0].entries_path, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(relations[0].leaf_name, "C");
  ASSERT_EQ(relations[0].occurrences.size(), 2u);
  EXPECT_EQ(relations[0].occurrences[0].harness_type, "Power");  // the later type fills the empty one
  EXPECT_EQ(relations[0].occurrences[1].source_occurrence_id, "p2");
  EXPECT_EQ(relations[1].leaf_index, 2u);
  // A leaf with neither a name nor a path makes nothing.
  ASSERT_TRUE(list.add_harness_relation(budget, "S", "C", entry, {}, local_aggregate::HarnessLeaf{}));
  EXPECT_EQ(relations.size(), 3u);
}

TEST(HarnessTypeGroups, OneGroupPerTypeIgnoringCaseEachPortOnce) {
  AggregateBuilderBudget budget;
  HarnessTypeGroups groups;
  const local_aggregate::AggregateItem a = testing::port("A", "", "pa");
  const local_aggregate::AggregateItem b = testing::port("B", "", "pb");
  ASSERT_TRUE(groups.add(budget, "POWER", a));
  ASSERT_TRUE(groups.add(budget, "Power", b));
  // Port a is already in the group, so adding it under another spelling changes nothing. The group
  // keeps the spelling that came first, POWER.
  ASSERT_TRUE(groups.add(budget, "power", a));
  ASSERT_EQ(groups.groups().size(), 1u);
  EXPECT_EQ(groups.groups()[0].type_name, "POWER");
  ASSERT_EQ(groups.groups()[0].occurrences.size(), 2u);
  EXPECT_EQ(groups.groups()[0].occurrences[1].harness_type, "Power");  // the type it came with
  EXPECT_EQ(budget.name_resolution_candidate_tests_used, 3u);
  // Copying three occurrences costs three cross references and all twelve texts.
  std::vector<HarnessInterfaceOccurrence> three(3, {"T", "occ", "name", "obj"});
  const std::uint64_t before = budget.total_generated_string_bytes_used;
  const std::uint64_t references = budget.total_cross_references_used;
  ASSERT_TRUE(copy_harness_interface_occurrences(budget, three));
  EXPECT_EQ(budget.total_cross_references_used - references, 3u);
  // The four texts of one occurrence take 1, 3, 4 and 3 bytes, so each copy costs 11 and all three
  // cost 33.
  EXPECT_EQ(budget.total_generated_string_bytes_used - before, 3u * (1 + 3 + 4 + 3));
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
