/*
 * Exercises parameter formula resolution, the key map and row sorts behind it, annotation
 * designator taking, and the copying of pin signal names. Rows go in as name and value pairs, an
 * expression state of the same length holds what each has resolved to, and lookups by name read
 * that state through the key map. Failures are compared by their structured error, so the phase,
 * the subject, the observed amount and the ceiling are all pinned. The sorts are checked against a
 * plain insertion sort used as the reference.
 */
#include "design/internal/assembly_parts/component_expressions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <random>

#include "design/internal/assembly_parts/pin_signals.hpp"
#include "design/internal/fallible_sort.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

// Resolves the rows in order against one shared state, so a row may already have been reached
// through an earlier formula. The first failure ends the run, and no partial list is returned.
DesignResult<std::vector<std::string>> resolve_all(const ParameterRows& rows, const project::DesignLimits& limits = {}) {
  ExpressionState state = new_expression_state(rows.size());
  std::vector<std::string> values;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto value = resolve_component_expression(i, rows, state, 0, limits);
    if (!value) return platform::forward_error(value);
    values.emplace_back(*value);
  }
  return values;
}

TEST(ComponentExpressions, FormulasSeeOtherParametersResolvedAndThemselvesAsWritten) {
  // P is resolved first and needs Q, whose own formula names P while P is still open. Q therefore
  // takes P's written text "=Q" as its value, and P then takes that same text from Q. C joins
  // "10k", "/" and "=Q".
  const ParameterRows rows = {{"P", "=Q"}, {"Q", "=P"}, {"V", "10k"}, {"C", "=V + '/' + P"}, {"E", ""}};
  const auto values = resolve_all(rows).value();
  EXPECT_EQ(values[1], "=Q");  // Q saw P as it was written
  EXPECT_EQ(values[0], "=Q");
  EXPECT_EQ(values[3], "10k/=Q");
  EXPECT_EQ(values[4], "");
}

TEST(ComponentExpressions, ChainsDeeperThanTheHierarchyDepthFail) {
  project::DesignLimits limits;
  // Neither formula names the other row, yet the two together count as depth 2 against a ceiling
  // of 1.
  limits.hierarchy_depth = 1;
  EXPECT_EQ(resolve_all({{"A", "=x"}, {"B", "=y"}}, limits).error().structured(),
            limit_exceeded("compiler_assembly", "component_expression_depth", 2, 1).structured());
  // A chain as deep as the default ceiling resolves.
  ParameterRows chain;
  // Makes P0 to P1023, each naming the next. The last names P1024, which has no row yet, and the
  // chain still resolves.
  for (int i = 0; i < 1024; ++i) chain.emplace_back("P" + std::to_string(i), "=P" + std::to_string(i + 1));
  ExpressionState state = new_expression_state(chain.size());
  EXPECT_TRUE(resolve_component_expression(0, chain, state, 0, {}).has_value());
  // The extra row makes 1025 formulas and closes the chain into a loop. It needs a new state,
  // because the earlier one was sized for 1024 rows and already holds results.
  chain.emplace_back("P1024", "=P0");
  ExpressionState deeper = new_expression_state(chain.size());
  EXPECT_EQ(resolve_component_expression(0, chain, deeper, 0, {}).error().structured(),
            limit_exceeded("compiler_assembly", "component_expression_depth", 1025, 1024).structured());
}

// Enough keys to grow the table several times, some of them prefixes of others, so that a key is
// found only by its own text and keeps the position it was first given unless one is assigned.
TEST(ComponentExpressions, KeyMapKeepsEachKeysPositionAcrossGrowth) {
  ParameterKeyMap keys;
  const auto key = [](int i) { return "K" + std::to_string(i); };
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(keys.insert(key(i), static_cast<std::size_t>(i)));
  // Inserting a held key reports false and leaves its position alone, so the loop below still
  // expects 7 for K7. Only insert_or_assign moves a key, as it does for K8.
  EXPECT_FALSE(keys.insert(key(7), 999));
  keys.insert_or_assign(key(8), 1000);
  keys.insert_or_assign("NEW", 5);
  // The 200 numbered keys and NEW; the refused insert and the reassignment of K8 add nothing.
  EXPECT_EQ(keys.size(), 201u);
  for (int i = 0; i < 200; ++i) {
    const std::size_t expected = i == 8 ? 1000 : static_cast<std::size_t>(i);
    EXPECT_EQ(keys.find(key(i)), expected) << key(i);
  }
  EXPECT_EQ(keys.find("NEW"), 5u);
  // "K" is a prefix of every numbered key and "K1999" extends K199, so a match on part of the text
  // would show up here.
  EXPECT_EQ(keys.find("K"), std::nullopt);
  EXPECT_EQ(keys.find("K1999"), std::nullopt);
  EXPECT_EQ(ParameterKeyMap().find("K1"), std::nullopt);
  // A key held already answers with the position it holds and keeps it; a new one takes the given.
  EXPECT_EQ(keys.find_or_insert(key(8), 3), (std::pair<std::size_t, bool>{1000, false}));
  EXPECT_EQ(keys.find_or_insert(key(9), 3), (std::pair<std::size_t, bool>{9, false}));
  EXPECT_EQ(keys.find_or_insert("K1999", 4), (std::pair<std::size_t, bool>{4, true}));
  EXPECT_EQ(keys.find("K1999"), 4u);
  EXPECT_EQ(keys.size(), 202u);
}

TEST(ComponentExpressions, ValueListsSortsAndAssignments) {
  ParameterRows list;
  ParameterKeyMap keys;
  ASSERT_TRUE(upsert_component_expression_value(list, keys, "Value", "1", 64));
  // Both spellings share one key, so the second call replaces the row in place, its name's
  // spelling included, and the list keeps one row.
  ASSERT_TRUE(upsert_component_expression_value(list, keys, "VALUE", "2", 64));
  EXPECT_EQ(list, (ParameterRows{{"VALUE", "2"}}));
  // A value is found once resolved: as written, or as its formula gave it.
  ASSERT_TRUE(upsert_component_expression_value(list, keys, "Total", "=VALUE + 'k'", 64));
  ExpressionState state = new_expression_state(list.size());
  // The row exists but has not been resolved, which is a success without a value, not an error.
  // The same lookup gives "2" after the loop below.
  EXPECT_EQ(lookup_component_parameter_value("value", keys, list, state, 64).value(), std::nullopt);
  for (std::size_t i = 0; i < list.size(); ++i) ASSERT_TRUE(resolve_component_expression(i, list, state, 0, {}));
  EXPECT_EQ(lookup_component_parameter_value("value", keys, list, state, 64).value(), "2");
  EXPECT_EQ(lookup_component_parameter_value("TOTAL", keys, list, state, 64).value(), "2k");
  EXPECT_EQ(lookup_component_parameter_value("absent", keys, list, state, 64).value(), std::nullopt);
  // A name looked up by the key made for it beforehand finds what its name finds, and is refused
  // over the key ceiling as the name is.
  struct Lookup {
    std::string_view name;
    std::string_view key;
    std::uint64_t limit;
  };
  // The last case sets a ceiling of 4 against the five bytes of "value", so both lookups must fail
  // alike. "absent" succeeds with no value.
  for (const Lookup& c : std::initializer_list<Lookup>{
           {"value", "VALUE", 64}, {"Total", "TOTAL", 64}, {"absent", "ABSENT", 64}, {"value", "VALUE", 4}}) {
    const auto by_name = lookup_component_parameter_value(c.name, keys, list, state, c.limit);
    const auto by_key = lookup_component_parameter_value_with_key(c.name, c.key, keys, list, state, c.limit);
    ASSERT_EQ(by_key.has_value(), by_name.has_value()) << c.name << " " << c.limit;
    if (by_name) {
      EXPECT_EQ(*by_key, *by_name) << c.name;
    } else {
      EXPECT_EQ(by_key.error().structured(), by_name.error().structured());
      EXPECT_EQ(by_key.error().structured(),
                limit_exceeded("logical_hierarchy", "component_expression_lookup", 5, 4).structured());
    }
  }

  // Natural order puts R2 before R10. The two R2 rows tie by name and keep their incoming order, z
  // before a, until the second sort compares values as well.
  ComponentParameterRows rows = {{"R10", "b"}, {"R2", "z"}, {"R1", "c"}, {"R2", "a"}};
  ASSERT_TRUE(sort_parameters_by_name(rows));
  EXPECT_EQ(rows, (ComponentParameterRows{{"R1", "c"}, {"R2", "z"}, {"R2", "a"}, {"R10", "b"}}));
  ASSERT_TRUE(sort_parameters_by_name_and_value(rows));
  EXPECT_EQ(rows[1], (compiled_design::ComponentParameter{"R2", "a"}));

  annotation::AnnotationDesignatorRecord record;
  record.physical_designator = "R1A";
  record.physical_designator_locked = true;
  record.row = 7;
  UsedAnnotationRows used;
  const auto first = take_annotation_designator(used, record, "annotation_exact").value();
  EXPECT_TRUE(first.from_annotation && first.annotation_locked);
  // Taking the same record again succeeds, and the set still holds row 7 once. Skipping used
  // records is left to the caller.
  EXPECT_TRUE(take_annotation_designator(used, record, "annotation_exact").has_value());
  EXPECT_EQ(used, (UsedAnnotationRows{7}));
}

// Whatever order the rows come in, the sorts leave them as the stable insertion sort in natural
// order does, ties and all.
TEST(ComponentExpressions, SortsLeaveRowsAsTheStableInsertionSortDoes) {
  // Takes the rows by value, so the caller's arrangement stays available to the sort under test.
  // The predicate says whether a belongs after b; equal rows give false and so are not moved past
  // each other.
  const auto insertion_sorted = [](ComponentParameterRows rows, bool by_value) {
    EXPECT_TRUE(fallible_insertion_sort(rows, [&](const auto& a, const auto& b) -> DesignResult<bool> {
      const std::weak_ordering names = naming::compare_alpha_numeric(a.name, b.name).value();
      if (names != 0 || !by_value) return names > 0;
      return naming::compare_alpha_numeric(a.value, b.value).value() > 0;
    }));
    return rows;
  };
  // Ties by case, by leading zeros and by name alone, an empty name and a number.
  ComponentParameterRows arranged = {{"R1", "b"}, {"r1", "a"},  {"R01", "b"}, {"R1", "a"},   {"R10", "x"},
                            {"R2", "2"}, {"R2", "02"}, {"", "e"},    {"Rb", "1"},   {"RB", "1"},
                            {"rb", "1"}, {"R1", "b"},  {"9", "z"},   {"R001", "A"}, {"r", "a"}};
  // The fixed seed repeats the same engine output on each run, and every round shuffles the
  // previous arrangement further.
  std::mt19937 shuffle(7);
  for (int round = 0; round < 40; ++round) {
    std::ranges::shuffle(arranged, shuffle);
    ComponentParameterRows by_name = arranged;
    ASSERT_TRUE(sort_parameters_by_name(by_name));
    EXPECT_EQ(by_name, insertion_sorted(arranged, false)) << "round " << round;
    ComponentParameterRows by_name_and_value = by_name;
    ASSERT_TRUE(sort_parameters_by_name_and_value(by_name_and_value));
    // The second sort starts from the result of the first, so the reference must start from
    // by_name too; rows tied on both name and value would otherwise arrive in another order.
    EXPECT_EQ(by_name_and_value, insertion_sorted(by_name, true)) << "round " << round;
  }
}

TEST(PinSignals, CopiesWithinTheSignalAndRetainedCeilings) {
  // Two bytes count as retained already. The empty name adds none and "abc" brings the total to
  // exactly 5, which the ceiling still admits.
  std::uint64_t retained = 2;
  EXPECT_EQ(copy_pin_signal_name("", retained, 3, 5).value(), "");
  EXPECT_EQ(copy_pin_signal_name("abc", retained, 3, 5).value(), "abc");
  EXPECT_EQ(retained, 5u);
  // The retained ceiling is raised to 99 so that only the limit on a single name can refuse these
  // four bytes.
  EXPECT_EQ(copy_pin_signal_name("abcd", retained, 3, 99).error().structured(),
            limit_exceeded("compiler_assembly", "component_pin_signal_bytes", 4, 3).structured());
  EXPECT_EQ(copy_pin_signal_name("a", retained, 3, 5).error().structured(),
            limit_exceeded("compiler_assembly", "component_pin_signal_retained_bytes", 6, 5).structured());
  // Neither refused copy was added to the running total.
  EXPECT_EQ(retained, 5u);
  EXPECT_EQ(parse_local_item_kind("port"), 3);
  // The kind is matched by exact case, so "Port" does not get the code of "port".
  EXPECT_EQ(parse_local_item_kind("Port"), 6);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
