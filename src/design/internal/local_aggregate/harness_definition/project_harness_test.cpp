/*
 * Checks the cycle check and the counted entry copy on small hand-made definitions. The cycle
 * cases come from one table, each run twice on the same checker, with both rounds adding to one
 * set of counters. The copy test carries a single running byte total through its calls and ends by
 * pushing it past the largest value.
 */
#include "design/internal/local_aggregate/harness_definition/project_harness.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::local_aggregate {
namespace {

// A definition whose entries are all nested harnesses of the given types.
HarnessDefinition nesting(std::string type, std::initializer_list<std::string> nested) {
  HarnessDefinition d{std::move(type), {}, "", false};
  for (const std::string& n : nested) d.entries.push_back({"e", "", n});
  // An entry without a nested type, which is expected to add no visit.
  d.entries.push_back({"plain", "", std::nullopt});
  return d;
}

TEST(ProjectHarnessCycleCheck, FindsTheWayBackToTheStart) {
  struct Case {
    const char* what;
    std::vector<HarnessDefinition> definitions;
    const char* nested;
    bool cycle;
    std::uint64_t visits;
  };
  // The visits count type names looked at, starting from definition 0. In A to B and back they are
  // B and A, so 2; in the case with D, the names B, C and E are met once and D twice, so 5.
  const std::vector<Case> cases{
      {"a type naming itself", {nesting("A", {"a"})}, "a", true, 1},
      {"A to B and back", {nesting("A", {"B"}), nesting("B", {"A"})}, "B", true, 2},
      {"A to B to C, no way back", {nesting("A", {"B"}), nesting("B", {"C"}), nesting("C", {})}, "B", false, 2},
      {"D below both C and E is explored once",
       {nesting("A", {"B"}), nesting("B", {"C", "E"}), nesting("C", {"D"}), nesting("E", {"D"}), nesting("D", {})},
       "B", false, 5},
      {"an unknown type", {nesting("A", {"Z"})}, "Z", false, 1},
      {"no definitions but the start's own list", {nesting("A", {})}, "", false, 1},
  };
  for (const Case& c : cases) {
    auto check = ProjectHarnessCycleCheck::make(c.definitions);
    ASSERT_TRUE(check.has_value()) << c.what;
    HarnessResolutionCounters totals;
    for (int round = 1; round <= 2; ++round) {  // each check starts afresh
      auto found = check->check_project_harness_cycle(0, c.nested, totals);
      ASSERT_TRUE(found.has_value()) << c.what;
      EXPECT_EQ(*found, c.cycle) << c.what;
      // The counters are not reset between the rounds, so a case with 5 visits expects 5 and then
      // 10.
      EXPECT_EQ(totals.nested_type_visits, c.visits * round) << c.what;
    }
  }
}

TEST(ProjectHarnessEntries, CopiesEachTextAfterCountingIt) {
  HarnessResolutionCounters totals;
  totals.string_bytes = 10;
  auto plain = collect_project_harness_definition_entries({"SDA", "", std::nullopt}, totals);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->name, "SDA");
  EXPECT_FALSE(plain->nested_type);
  // 10 + 3 for SDA; the next entry adds 3 + 2 + 3 for I2C, u1 and Bus, which gives 21.
  EXPECT_EQ(totals.string_bytes, 13u);
  auto nested = collect_project_harness_definition_entries({"I2C", "u1", "Bus"}, totals);
  ASSERT_TRUE(nested.has_value());
  EXPECT_EQ(nested->nested_type, "Bus");
  EXPECT_EQ(nested->source_identity, "u1");
  EXPECT_EQ(totals.string_bytes, 21u);
  // One step is left before the counter would wrap, and the three bytes of I2C need more.
  totals.string_bytes = UINT64_MAX - 1;
  EXPECT_EQ(collect_project_harness_definition_entries({"I2C", "", std::nullopt}, totals).error().structured(),
            "ArithmeticOverflow { phase: \"local_aggregate\", resource: \"harness_definition_resolution\", "
            "operation: \"checked_add\", source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
