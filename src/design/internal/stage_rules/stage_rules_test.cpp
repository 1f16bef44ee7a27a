/*
 * Checks the ordering, selection and counting rules on small hand-made inputs, most of them chosen
 * so that a nearby wrong rule would give another answer. Each test builds its own data and shares
 * no state with the others, so they can run in any order. The expected values fix tie-breaks,
 * letter case and the treatment of empty or absent entries, which a change to the rules must keep.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "design/internal/stage_rules/count_rules.hpp"
#include "design/internal/stage_rules/order_rules.hpp"
#include "design/internal/stage_rules/selection_rules.hpp"

namespace norvex::design::internal::stage_rules {
namespace {

using Texts = std::vector<std::string>;

TEST(OrderRules, PinTypesOrderByTheirNames) {
  // 8 and -1 lie just outside the known range on either side, and both end as UNKNOWN.
  std::vector<std::int64_t> stored = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};
  std::stable_sort(stored.begin(), stored.end(),
                   [](std::int64_t a, std::int64_t b) { return electrical_type_name(a) < electrical_type_name(b); });
  Texts names;
  for (const std::int64_t value : stored) names.emplace_back(electrical_type_name(value));
  EXPECT_EQ(names, (Texts{"INPUT", "IO", "OPEN_COLLECTOR", "OPEN_EMITTER", "OUTPUT", "PASSIVE", "POWER", "TRISTATE",
                          "UNKNOWN", "UNKNOWN"}));
}

TEST(OrderRules, DesignTerminals) {
  using compiled_design::NetlistPinType;
  compiled_design::NetlistTerminal a;
  a.designator = "R1";
  a.pin = "2";
  a.pin_name = "A";
  a.pin_type = NetlistPinType::Output;
  compiled_design::NetlistTerminal b = a;
  // By the names of the types: OPEN_COLLECTOR before OUTPUT, though stored after it.
  b.pin_type = NetlistPinType::OpenCollector;
  EXPECT_TRUE(design_b0_terminal_less(b, a));
  EXPECT_FALSE(design_b0_terminal_less(a, b));
  // The pin name is compared before the type, so "A" before "B" now puts a first, although its
  // type name sorts later.
  b.pin_name = "B";
  EXPECT_TRUE(design_b0_terminal_less(a, b));
  // "R1" is a proper prefix of "R10" and sorts first. The designator decides alone: by pin, "1"
  // before "2" would give the opposite answer.
  b.designator = "R10";
  b.pin = "1";
  EXPECT_TRUE(design_b0_terminal_less(a, b));
}

TEST(OrderRules, TieredKeysAndBuckets) {
  // "a" is in two maps with different values, so the result shows which map answers. The
  // transparent std::less<> lets find take a string_view without building a string.
  const std::map<std::string, std::uint64_t, std::less<>> first{{"a", 7}}, second{{"a", 1}, {"b", 3}}, third{{"c", 0}};
  EXPECT_EQ(tiered_index_key("a", first, second, third), (TieredIndexKey{0, 7}));
  EXPECT_EQ(tiered_index_key("b", first, second, third), (TieredIndexKey{1, 3}));
  EXPECT_EQ(tiered_index_key("c", first, second, third), (TieredIndexKey{2, 0}));
  EXPECT_EQ(tiered_index_key("d", first, second, third), (TieredIndexKey{2, UINT64_MAX}));

  // The six numbers not listed are zero. Both records begin with 0, so -2 against 5 puts "early"
  // before "late"; "aa" and "zz" have no record, tie, and fall back to their names.
  const std::map<std::string, BucketOrderRecord, std::less<>> records{{"late", {0, 5}}, {"early", {0, -2}}};
  Texts buckets = {"zz", "late", "aa", "early"};
  std::stable_sort(buckets.begin(), buckets.end(),
                   [&](const std::string& a, const std::string& b) { return named_item_bucket_less(a, b, records); });
  EXPECT_EQ(buckets, (Texts{"early", "late", "aa", "zz"}));
}

TEST(SelectionRules, DescriptionAndValueParameters) {
  // Upper-case letters sort before lower-case ones in bytes, so the map yields "DESCRIPTION"
  // before "description" and its value is the one found.
  const std::map<std::string, std::string> params{{"DESCRIPTION", "first"}, {"Descriptions", "x"}, {"description", "b"}};
  EXPECT_EQ(description_parameter(params)->second, "first");
  EXPECT_EQ(description_parameter(std::map<std::string, std::string>{{"Descriptions", "x"}}), nullptr);

  // "VALUE" wins as the later of two matches; "Values" comes last but is a different name.
  const std::vector<std::pair<std::string, std::string>> list{{"Value", "1k"}, {"VALUE", "2k"}, {"Values", "3k"}};
  EXPECT_EQ(value_parameter(list)->second, "2k");
}

TEST(SelectionRules, ReversedPathMismatch) {
  struct Case {
    Texts a, b;
    bool mismatch;
  };
  // The last case shows the direction: [a] is a prefix of [a, b], yet the comparison starts from
  // b, the last element, and fails.
  const Case cases[] = {{{"a", "b"}, {"b", "a"}, false}, {{"a", "b"}, {"b"}, false}, {{"a", "b"}, {"a", "b"}, true},
                        {{}, {"x"}, false},               {{"a", "c"}, {"b", "a"}, true},
                        {{"a", "b"}, {"a"}, true}};
  for (const Case& c : cases) EXPECT_EQ(reversed_path_mismatch(c.a, c.b), c.mismatch);
}

TEST(SelectionRules, ConsumedHarnessMembersAndGroups) {
  const std::vector<Texts> types = {{"T"}, {"T"}, {"t"}, {"T"}};
  const std::vector<Texts> members = {{}, {"Bus", "A"}, {"bus", "a"}, {"BUS", "A"}};
  EXPECT_EQ(consumed_harness_member(types, members, 0, Texts{"T"}, Texts{"bus", "a"}), 1u);
  // Position 2 has matching members, but its type "t" differs from "T" in bytes, so the search
  // goes on to 3.
  EXPECT_EQ(consumed_harness_member(types, members, 2, Texts{"T"}, Texts{"bus", "a"}), 3u);
  // Position 0 has an empty member path too, and still does not match an empty one.
  EXPECT_FALSE(has_consumed_harness_member(types, members, 0, Texts{"T"}, Texts{}));
  EXPECT_FALSE(has_consumed_harness_member(types, members, 0, Texts{"X"}, Texts{"bus", "a"}));

  const std::vector<std::pair<Texts, Texts>> groups = {{{"h1"}, {"m1"}}, {{"h1", "h2"}, {"m1", "m2"}}};
  EXPECT_TRUE(harness_member_group(groups, "h2", "m2", "m1"));
  // "h1" is in both groups and "m1" too, but neither group holds "m3".
  EXPECT_FALSE(harness_member_group(groups, "h1", "m1", "m3"));
}

TEST(CountRules, ProjectionCountChecksEveryAddition) {
  using Lengths = std::array<std::uint64_t, 7>;
  // The first element sums to 28 and the second adds 1.
  const std::vector<Lengths> elements = {{1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 1}};
  const auto identity = [](const Lengths& l) { return l; };
  EXPECT_EQ(projection_count(elements, identity).value(), 29u);
  // Neither element overflows by itself; only their total, UINT64_MAX + 1, does.
  const std::vector<Lengths> huge = {{UINT64_MAX - 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 2}};
  const auto overflow = projection_count(huge, identity);
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error().structured(),
            arithmetic_overflow("compiled_schematic_graph_projection", "projection_count", "checked_add").structured());
}

TEST(CountRules, BindingCodesAndIdentityPairs) {
  Texts codes = {"a", "hierarchy_terminal_binding_unresolved", "b", "hierarchy_terminal_binding_unresolved"};
  remove_unresolved_binding_codes(codes);
  EXPECT_EQ(codes, (Texts{"a", "b"}));

  // Row 1 leaves no pair because {8, 8} is not known, and row 2 leaves none though {9, 9} is
  // known, its kind being 2. Rows 0 and 3 share the id {1, 1}; the later one's {7, 7} stays, in
  // place of the {0, 0} already there.
  const std::vector<std::uint8_t> kinds = {3, 3, 2, 3};
  const std::vector<Identity128> ids = {{1, 1}, {2, 2}, {3, 3}, {1, 1}};
  const std::vector<std::optional<Identity128>> seconds = {Identity128{9, 9}, Identity128{8, 8}, Identity128{9, 9},
                                                           Identity128{7, 7}};
  const std::map<Identity128, int> known{{{9, 9}, 0}, {{7, 7}, 0}};
  std::map<Identity128, Identity128> pairs{{{1, 1}, {0, 0}}};
  rewrite_identity_pairs(kinds, ids, seconds, known, pairs);
  EXPECT_EQ(pairs, (std::map<Identity128, Identity128>{{{1, 1}, {7, 7}}}));
  // With no known identities, the same rows add nothing.
  std::map<Identity128, Identity128> untouched;
  rewrite_identity_pairs(kinds, ids, seconds, std::map<Identity128, int>{}, untouched);
  EXPECT_TRUE(untouched.empty());
}

}  // namespace
}  // namespace norvex::design::internal::stage_rules
