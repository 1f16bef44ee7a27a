/*
 * Checks the terminal sort for its order and the exact number of comparisons it charges, and the
 * managed pin order for which key wins when several differ.
 */
#include "design/internal/components_parts/alpha_numeric_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace norvex::design::internal::components_parts {
namespace {

TEST(AlphaNumericSort, BudgetedTerminalSortChargesEveryComparison) {
  auto terminal = [](std::string designator, std::string pin) {
    compiled_net::CompiledTerminal t;
    t.terminal_designator = std::move(designator);
    t.terminal_pin = std::move(pin);
    return t;
  };
  std::vector<compiled_net::CompiledTerminal> terminals = {terminal("R10", "1"), terminal("R9", "2"), terminal("R9", "10")};
  std::uint64_t tests = 0;
  // These three terminals take exactly three comparisons, so a limit of 3 is just enough; with 2
  // the third charge fails and reports 3 against 2.
  ASSERT_TRUE(sort_alpha_numeric_budgeted(terminals, sort_depth_budget(3), tests, 3));
  EXPECT_EQ(tests, 3u);
  EXPECT_EQ(terminals[0].terminal_pin, "2");
  EXPECT_EQ(terminals[1].terminal_pin, "10");
  EXPECT_EQ(terminals[2].terminal_designator, "R10");
  tests = 0;
  EXPECT_EQ(sort_alpha_numeric_budgeted(terminals, sort_depth_budget(3), tests, 2).error().structured(),
            limit_exceeded("flattened_publication", "name_resolution_candidate_tests", 3, 2).structured());
}

TEST(AlphaNumericSort, ManagedPinsOrderByDesignatorsThenPlacementThenPosition) {
  ManagedPin a;
  a.component_designator = "U1";
  a.pin_designator = "10";
  ManagedPin b = a;
  b.pin_designator = "9";
  EXPECT_EQ(compare_managed_pins(a, b).value(), std::weak_ordering::greater);
  ManagedPin inferred = a;
  inferred.inferred = true;
  // A part id of -1 would put this pin first if part ids were weighed before placement; the
  // expected order shows that they are not.
  inferred.part_id = -1;
  EXPECT_EQ(compare_managed_pins(a, inferred).value(), std::weak_ordering::less);
  ManagedPin moved = a;
  moved.location_y = 5;
  EXPECT_EQ(compare_managed_pins(a, moved).value(), std::weak_ordering::less);

  std::vector<ManagedPin> pins = {a, b, moved};
  std::vector<std::size_t> order = {0, 1, 2};
  ASSERT_TRUE(sort_managed_pin_order(order, pins, sort_depth_budget(3)));
  // Pin 9 stands at position 1 and comes first; the two pins 10 differ only in y, so position 0
  // goes before position 2.
  EXPECT_EQ(order, (std::vector<std::size_t>{1, 0, 2}));
}

}  // namespace
}  // namespace norvex::design::internal::components_parts
