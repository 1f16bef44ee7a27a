/*
 * Checks how competing net names are ranked, how the chosen names are kept by root while points
 * are joined and the table grows, and how pins are ordered for automatic names. Candidates are
 * built directly, with ranks picked by the test, so the ordering is tested apart from the rank
 * functions. Pin cases take their rows from `SheetBuilder`.
 */
#include "design/internal/local_scalar/trace/name_order.hpp"

#include <gtest/gtest.h>

#include "design/internal/local_scalar/sources_test_support.hpp"
#include "design/internal/local_scalar/trace/pin_naming.hpp"

namespace norvex::design::internal::local_scalar::trace {
namespace {

using testing::at;

NetNameCandidate named(std::string name, std::int64_t rank, std::uint64_t index = 0) {
  return {NameSourceKind::NamedItem, index, std::move(name), rank};
}

// The pairs with different names are tried in both directions: exactly one side may win, or the
// kept name would depend on the order of arrival.
TEST(NetNameOrder, RankThenNaturalOrderThenCodeUnits) {
  struct Case {
    NetNameCandidate candidate, stored;
    bool better;
  };
  // NET2 beats NET10 because natural order compares 2 with 10 as numbers; plain text order would
  // put NET10 first.
  for (const Case& c : std::initializer_list<Case>{
           {named("GND", 7), named("VCC", 5), true},
           {named("VCC", 5), named("GND", 7), false},
           {named("NET2", 5), named("NET10", 5), true},
           {named("NET10", 5), named("NET2", 5), false},
           {named("clk", 5), named("CLK", 5), true},  // natural order puts the lower case first
           {named("CLK", 5), named("clk", 5), false},
           {named("A", 5), named("A", 5), false},  // the one stored first stays
       }) {
    EXPECT_EQ(*is_better_name_candidate(c.candidate, c.stored), c.better) << c.candidate.name << " " << c.stored.name;
  }
}

TEST(NetNameOrder, RootsKeepTheirFirstNamingPlace) {
  netlist::UnionFind sets(100);
  ASSERT_TRUE(sets.unite(at(1, 1), at(2, 2)));
  // Two points of one net and one point absent from the union-find.
  const std::vector<ConnectivityPoint> points{at(5, 5), at(1, 1), at(2, 2), at(9, 9)};
  NetNameOrder candidates;
  for (const auto& [point, candidate] : std::initializer_list<std::pair<ConnectivityPoint, NetNameCandidate>>{
           {at(5, 5), named("X", 1)}, {at(1, 1), named("VCC", 5)}, {at(2, 2), named("GND", 7)}}) {
    // Recorded under the points themselves, as if proposed before the join, so `candidates` holds
    // three separate entries.
    ASSERT_TRUE(record_net_name_candidate(candidates, point, candidate));
  }
  auto order = final_net_name_order(sets, points, candidates);
  ASSERT_TRUE(order);
  // The point (5, 5) comes first in `points` and so opens the order. Both (1, 1) and (2, 2)
  // resolve to the root (2, 2), and (9, 9) has no candidate and adds nothing.
  EXPECT_EQ(order->roots, (std::vector<ConnectivityPoint>{at(5, 5), at(2, 2)}));
  // "VCC" with rank 5 reaches the shared root first and is replaced by "GND" with rank 7.
  EXPECT_EQ(order->at(at(2, 2)).name, "GND");
  // This point was never united with another; asking for its root has added it.
  EXPECT_TRUE(sets.contains(at(5, 5)));
  auto empty = final_net_name_order(sets, {}, candidates);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->roots.empty());
}

// Many roots, each named twice: every root keeps its first place and its better candidate
// however far the order's table has grown, and a root never named is not found.
TEST(NetNameOrder, EveryRootFindsItsBestCandidateAsTheOrderGrows) {
  NetNameOrder order;
  constexpr int kRoots = 300;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = kRoots - 1; i >= 0; --i) {
      // The second pass proposes the same names at rank 2, so each replaces its rank 1 entry
      // without adding a root.
      ASSERT_TRUE(record_net_name_candidate(order, at(i, -i), named("N" + std::to_string(i), pass == 0 ? 1 : 2)));
    }
  }
  ASSERT_EQ(order.roots.size(), static_cast<std::size_t>(kRoots));
  for (int i = 0; i < kRoots; ++i) {
    // The loop ran downwards: root (299, -299) is at position 0 and root (i, -i) at 299 - i.
    EXPECT_EQ(order.roots[static_cast<std::size_t>(kRoots - 1 - i)], at(i, -i)) << i;
    ASSERT_NE(order.find(at(i, -i)), nullptr) << i;
    EXPECT_EQ(order.find(at(i, -i))->rank, 2) << i;
    EXPECT_EQ(order.at(at(i, -i)).name, "N" + std::to_string(i)) << i;
  }
  // Shares its x with the recorded root (1, -1), so a lookup that ignored y would wrongly succeed.
  EXPECT_EQ(order.find(at(1, 1)), nullptr);
}

TEST(NameRanks, FollowTheOptions) {
  struct Case {
    bool power_first, ports;
    std::int64_t label, power, cross, port, entry, pin;
  };
  // The first flag moves the label, power port and connector ranks; the second moves the sheet
  // entry and pin ranks. The port rank is 4 in both rows.
  for (const Case& c :
       std::initializer_list<Case>{{false, false, 10, 6, 8, 4, 2, 4}, {true, true, 8, 10, 6, 4, 0, 2}}) {
    LocalScalarOptions options;
    options.power_port_names_take_priority = c.power_first;
    options.allow_port_net_names = c.ports;
    EXPECT_EQ(name_source_rank(NamedItemKind::NetLabel, options), c.label);
    EXPECT_EQ(name_source_rank(NamedItemKind::PowerPort, options), c.power);
    EXPECT_EQ(name_source_rank(NamedItemKind::CrossSheetConnector, options), c.cross);
    EXPECT_EQ(name_source_rank(NamedItemKind::Port, options), c.port);
    EXPECT_EQ(name_source_rank(NamedItemKind::SheetEntry, options), c.entry);
    EXPECT_EQ(pin_name_rank(options), c.pin);
  }
}

TEST(PinNamingOrder, DesignatorsNaturallyThenPartThenPlace) {
  testing::SheetBuilder sheet;
  const auto u1 = sheet.component("U1");
  const auto u10 = sheet.component("U10");
  const auto r7 = sheet.component("R7");
  sheet.pin(u10, "1", at(0, 0));
  sheet.pin(u1, "3", at(5, 5));
  sheet.pin(r7, "1", at(9, 9));
  sheet.pin(u1, "3", at(4, 5));  // the same designators, further left
  const auto& pins = sheet.sources.pins;
  const auto& components = sheet.sources.components;
  // Pin 0 has the smaller pin designator and lies further left, yet loses: the component
  // designator is compared before either.
  EXPECT_TRUE(*compare_pins_for_naming(pins[1], pins[0], components) < 0);  // U1 before U10
  EXPECT_TRUE(*compare_pins_for_naming(pins[2], pins[1], components) < 0);  // R7 before U1
  // Same component, so designators and part tie and x decides, 4 before 5.
  EXPECT_TRUE(*compare_pins_for_naming(pins[3], pins[1], components) < 0);
  EXPECT_TRUE(*compare_pins_for_naming(pins[1], pins[1], components) == 0);
  EXPECT_EQ(automatic_pin_name("U1", "3"), "NetU1_3");
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar::trace
