/*
 * Checks the list helpers of publication with small hand-made inputs. Ordinals given on append fix
 * which of several equal strings, items or endpoints stays, namely the first. Alias sorting is
 * charged against a budget whose counters live in the FlatConnectivity, so the last test can
 * follow one running count through several sorts.
 */
#include "design/flattened/publication_parts/ordinal_lists.hpp"

#include <gtest/gtest.h>

#include "design/flattened/compiler_parts/flat_test_support.hpp"

namespace norvex::design::flattened {
namespace {

TEST(OrdinalLists, FirstOccurrenceSurvivesInAppendOrder) {
  OrdinalList<std::string> list;
  std::vector<std::string> first = {"b", "a"};
  std::vector<std::string> second = {"b", "c", "a"};
  ASSERT_TRUE(append_ordinal(list, first));
  ASSERT_TRUE(append_ordinal(list, second));
  // Ordinals run on across appends: two entries, then three more, so the last of the five has
  // ordinal 4. This is read before the list is moved away in the next check.
  EXPECT_EQ(list[4].ordinal, 4u);
  EXPECT_EQ(unique_ordinal_strings(std::move(list)).value(), (std::vector<std::string>{"b", "a", "c"}));

  CompiledNetItem kept;
  kept.item_id = "i";
  kept.item_name = "first";
  CompiledNetItem dropped = kept;
  dropped.item_name = "second";
  const auto items = unique_coalesced_items({kept, dropped}).value();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].item_name, "first");
}

TEST(OrdinalLists, EndpointKeyLeavesOutTheSourceSheet) {
  CompiledEndpoint a = testing::endpoint("net_label", "A");
  CompiledEndpoint other_sheet = a;
  other_sheet.endpoint_source_sheet = "S2";
  CompiledEndpoint other_occurrence = a;
  other_occurrence.endpoint_occurrence_id = "o2";
  // Three endpoints give two: the one that differs just in its sheet falls together with a, while
  // a different occurrence id keeps the third apart.
  EXPECT_EQ(unique_coalesced_endpoints({a, other_sheet, other_occurrence}).value().size(), 2u);
}

TEST(OrdinalLists, AliasSortChargesOneTestPerComparison) {
  FlatConnectivity flat;
  project::DesignLimits limits;
  PublicationBudget budget = publication_budget(flat, limits);
  std::vector<std::string> aliases = {"N10", "N2"};
  ASSERT_TRUE(sort_aliases_by_net_key(aliases, budget));
  EXPECT_EQ(aliases, (std::vector<std::string>{"N2", "N10"}));
  EXPECT_EQ(flat.counters.name_resolution_candidate_tests, 1u);
  std::vector<std::string> ordered = {"A", "B", "C"};
  // A list already in order still pays for its comparisons: two here, on top of the one above,
  // which makes 3.
  ASSERT_TRUE(sort_aliases_by_net_key(ordered, budget));
  EXPECT_EQ(flat.counters.name_resolution_candidate_tests, 3u);

  limits.name_resolution_candidate_tests = 3;
  // The new budget counts on in the same flat, which already stands at 3, so the first comparison
  // would be test 4 against a limit of 3.
  PublicationBudget spent = publication_budget(flat, limits);
  EXPECT_EQ(sort_aliases_by_net_key(aliases, spent).error().structured(),
            limit_exceeded(kPublicationPhase, "name_resolution_candidate_tests", 4, 3).structured());
}

}  // namespace
}  // namespace norvex::design::flattened
