/*
 * Checks how pins are gathered into groups and how each group gets its root, on small sheets with
 * a cell size of 100. One helper builds the wire index and then the pin graph over the same
 * union-find and hands both back, so a test can look at the groups and also ask which points ended
 * up in one set. The last case calls the two builders itself, because it needs the graph to fail.
 */
#include "design/internal/connectivity/graph.hpp"

#include <gtest/gtest.h>

#include "design/internal/connectivity/connectivity_test_support.hpp"

namespace norvex::design::internal::connectivity {
namespace {

using testing::at;

struct Sheet {
  ConnectivityIndexBuild built;
  ConnectivityGraph graph;
};

// The index comes first because the graph joins sets in the union-find that the index filled. Both
// results are moved out, so `built` shows the sets as they stand after the pins were attached.
Sheet attach(const std::vector<ConnectivityWire>& wires, const std::vector<ConnectivityPoint>& pins,
             std::int64_t tolerance) {
  auto built = build_connectivity_index(wires, {}, {}, tolerance, 100, {});
  EXPECT_TRUE(built);
  auto graph = build_connectivity_graph(pins, built->union_find, built->index, tolerance, 4000000);
  EXPECT_TRUE(graph) << graph.error().structured();
  return {std::move(*built), std::move(*graph)};
}

// The pins of each group, in root order.
std::vector<std::vector<std::uint32_t>> groups(const ConnectivityGraph& graph) {
  std::vector<std::vector<std::uint32_t>> out;
  for (const auto& [root, pins] : graph.pin_groups) out.push_back(pins);
  return out;
}

TEST(ConnectivityGraph, PinsClusterWithinTheToleranceAtNeighbouringWholePositions) {
  struct Case {
    ConnectivityPoint a, b;
    std::int64_t tolerance;
    std::size_t groups;
  };
  // The tolerance itself still counts as near: 1090000 and 1110000 are 20000 apart and give one
  // group, one more gives two. In the last row 1099999 and 1200000 are 100001 apart.
  for (const Case& c : std::initializer_list<Case>{
           {at(10, 10), at(10, 10), 0, 1},
           {at(10, 10), at(10, 10, 1, 0), 0, 2},
           {at(10, 10, 90000, 0), at(11, 10, 10000, 0), 20000, 1},  // whole x differs by 1, composed by 20000
           {at(10, 10, 90000, 0), at(11, 10, 10001, 0), 20000, 2},
           {at(10, 10, 99999, 0), at(12, 10, 0, 0), 20000, 2},      // two whole units never cluster
       }) {
    const Sheet sheet = attach({}, {c.a, c.b}, c.tolerance);
    EXPECT_EQ(sheet.graph.pin_groups.size(), c.groups) << c.b.x << " " << c.b.x_frac;
    // No wire is there to lend a root, so each group floats and the two counts agree.
    EXPECT_EQ(sheet.graph.floating_roots.size(), c.groups);
  }
}

TEST(ConnectivityGraph, FloatingRootsStepDownPastTakenPoints) {
  const Sheet alone = attach({}, {at(10, 20)}, 0);
  EXPECT_EQ(alone.graph.pin_roots, (std::vector<ConnectivityPoint>{at(10, 20)}));
  // A one-point wire is keyed without an endpoint: the pin floats below it.
  const Sheet under_wire = attach({{{at(10, 20)}, "W"}}, {at(10, 20)}, 0);
  EXPECT_EQ(under_wire.graph.pin_roots, (std::vector<ConnectivityPoint>{at(10, 19)}));
  // A column of taken points: every pin steps past the points and the roots taken before it.
  std::vector<ConnectivityWire> column;
  std::vector<ConnectivityPoint> pins;
  for (std::int64_t y = 1; y <= 5; ++y) {
    column.push_back({{at(0, y)}, "W" + std::to_string(y)});
    pins.push_back(at(0, y));
  }
  const Sheet stacked = attach(column, pins, 0);
  // The points y = 1 to 5 are taken. Pin 0 steps from 1 to 0; pin 1 goes down from 2 past 1 and 0
  // and stops at -1; each later pin ends one lower, the fifth at -4.
  EXPECT_EQ(stacked.graph.pin_roots, (std::vector<ConnectivityPoint>{at(0, 0), at(0, -1), at(0, -2), at(0, -3),
                                                                     at(0, -4)}));
  EXPECT_EQ(stacked.graph.floating_roots.size(), 5u);
}

TEST(ConnectivityGraph, ClustersOnOneWireShareAGroupAndJoinTheWiresTheyTouch) {
  const std::vector<ConnectivityWire> wires{{{at(0, 0), at(100, 0)}, "A"}, {{at(0, 50), at(100, 50)}, "B"}};
  // Pins 0 and 2 are two clusters on wire A, pin 1 is on wire B.
  Sheet sheet = attach(wires, {at(100, 0), at(0, 50), at(0, 0)}, 0);
  EXPECT_EQ(groups(sheet.graph), (std::vector<std::vector<std::uint32_t>>{{0, 2}, {1}}));
  EXPECT_TRUE(sheet.graph.floating_roots.empty());
  EXPECT_EQ(sheet.graph.pin_roots[0], sheet.graph.pin_roots[2]);

  // Crossing wires are not joined, but a pin where they cross joins them.
  const std::vector<ConnectivityWire> crossing{{{at(0, 0), at(20, 0)}, "A"}, {{at(10, -10), at(10, 10)}, "B"}};
  Sheet apart = attach(crossing, {}, 0);
  // The wires cross at (10, 0), where neither has a point of its own, so the index leaves them
  // apart. One point of each wire is looked up and the roots of their sets are compared.
  EXPECT_NE(*apart.built.union_find.ensure_key(at(0, 0)), *apart.built.union_find.ensure_key(at(10, 10)));
  Sheet bridged = attach(crossing, {at(10, 0)}, 0);
  EXPECT_EQ(*bridged.built.union_find.ensure_key(at(0, 0)), *bridged.built.union_find.ensure_key(at(10, 10)));
}

TEST(ConnectivityGraph, NoPinsGiveNothing) {
  const Sheet sheet = attach({{{at(0, 0), at(10, 0)}, "W"}}, {}, 0);
  EXPECT_TRUE(sheet.graph.pin_roots.empty());
  EXPECT_TRUE(sheet.graph.pin_groups.empty());
  EXPECT_TRUE(sheet.graph.floating_roots.empty());
}

TEST(ConnectivityGraph, MorePinsThanItemsAreRefused) {
  auto built = build_connectivity_index(std::vector<ConnectivityWire>{}, {}, {}, 0, 100, {});
  const std::vector<ConnectivityPoint> pins{at(0, 0), at(1, 1)};
  // The limit of 1 is the graph's own argument; the index was built under default limits.
  auto graph = build_connectivity_graph(pins, built->union_find, built->index, 0, 1);
  ASSERT_FALSE(graph);
  EXPECT_EQ(graph.error().structured(),
            "LimitExceeded { phase: \"connectivity_graph\", resource: \"net_items\", actual: 2, limit: 1, "
            "source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::connectivity
