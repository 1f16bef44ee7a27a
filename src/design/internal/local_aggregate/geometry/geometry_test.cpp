/*
 * Checks the touch rules, item classes and port points with tables of hand-computed cases, then
 * the harness networks. For the networks, random sheets are indexed, joined once per tolerance and
 * probed, and each answer is compared with a plain flood that looks at the lines one by one. A
 * last test pins how many geometric tests joining and lookup charge to their budgets.
 */
#include "design/internal/local_aggregate/geometry/geometry.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "design/internal/local_aggregate/geometry/harness_networks.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// A point in fraction units.
ConnectivityPoint at(std::int64_t x, std::int64_t y) { return {x / 100000, y / 100000, x % 100000, y % 100000}; }

using Line = std::vector<ConnectivityPoint>;

TEST(AggregateGeometry, PointsTouchVerticesWithinTheToleranceAndSegmentsByTheirSlant) {
  // The same tolerance has a different effect on these two lines: it widens the slanted one along
  // its length, but the horizontal one only at its vertices.
  const Line horizontal{at(0, 0), at(1000000, 0)};
  const Line slanted{at(0, 0), at(1000000, 1000000)};
  struct Case {
    const char* what;
    ConnectivityPoint point;
    const Line* line;
    std::int64_t tolerance;
    bool touches;
  };
  // The table holds pointers to its lines, so this one is declared before the loop to outlive it.
  const Line single{at(0, 0)};
  // The point 10607 off on both axes is about 15001 from the slanted line and touches, while 15000
  // beside the horizontal one misses. Near a vertex the test is a box: 15000 off on both axes is
  // about 21213 away, yet within 20000 on each axis. At 1020001 the point is one unit outside that
  // box.
  for (const Case& c : std::initializer_list<Case>{
           {"beside a horizontal segment", at(500000, 15000), &horizontal, 20000, false},
           {"on a horizontal segment", at(500000, 0), &horizontal, 0, true},
           {"beside a slanted segment", at(500000 - 10607, 500000 + 10607), &slanted, 20000, true},
           {"near an end vertex", at(1015000, 15000), &horizontal, 20000, true},
           {"past the box of an end vertex", at(1020001, 0), &horizontal, 20000, false},
           {"the only vertex of a line", at(0, 0), &single, 20000, false},
           {"a slanted midpoint, exactly", at(500000, 500000), &slanted, -1, true},
           {"beside a slanted midpoint, exactly", at(500001, 500000), &slanted, -1, false},
           {"a vertex, exactly", at(0, 0), &horizontal, -1, true},
       }) {
    EXPECT_EQ(point_touches_polyline(c.point, *c.line, c.tolerance), c.touches) << c.what;
  }
  // A point whose fraction is written negative is the same place.
  EXPECT_TRUE(point_touches_polyline({5, 0, -50000, 0}, horizontal, 0));
}

TEST(AggregateGeometry, LinesTouchOnlyAtTheirEnds) {
  const Line a{at(0, 0), at(1000000, 1000000)};
  // The two lines meet at (500000, 500000), where neither has an end vertex, so even a tolerance
  // of 20000 does not join them.
  const Line crossing{at(0, 1000000), at(1000000, 0)};
  // Its first vertex lies in the middle of the slanted line. One end on the other line is enough,
  // whichever of the two is passed first.
  const Line tee{at(500000, 500000), at(500000, 2000000)};
  EXPECT_FALSE(polylines_touch(a, crossing, 20000));
  EXPECT_TRUE(polylines_touch(a, tee, 0));
  EXPECT_TRUE(polylines_touch(tee, a, 0));
  EXPECT_FALSE(polylines_touch(a, {}, 20000));
}

TEST(AggregateGeometry, ClassifiesBusesAndHarnessItems) {
  const std::vector<AggregateLine> harnesses{{{at(0, 0), at(1000000, 0)}, std::nullopt}};
  const std::vector<ConnectivityPoint> connectors{at(5000000, 5000000)};
  const std::vector<ConnectivityPoint> on_line{at(500000, 0)};
  const std::vector<ConnectivityPoint> on_connector{at(5000000, 5000000)};
  const std::vector<ConnectivityPoint> elsewhere{at(9000000, 0), at(500000, 0), at(0, 0)};
  struct Case {
    const char* text;
    bool marker;
    const std::vector<ConnectivityPoint>* points;
    std::int64_t tolerance;
    AggregateClass expected;
  };
  const std::vector<ConnectivityPoint> none;
  // The first row sets the marker and puts a contact on a harness, yet the name decides. At
  // tolerance -1 the contact on the line still counts, being exactly on it, while the contact on
  // the connector no longer does.
  for (const Case& c : std::initializer_list<Case>{
           {"D[0..7]", true, &on_line, 0, AggregateClass::Bus},
           {"x..", false, &none, 0, AggregateClass::Bus},
           {"D", false, &none, 0, AggregateClass::Scalar},
           {"D", true, &none, 0, AggregateClass::Harness},
           {"D", false, &on_line, -1, AggregateClass::Harness},
           {"D", false, &on_connector, 0, AggregateClass::Harness},
           {"D", false, &on_connector, -1, AggregateClass::Scalar},
           {"D", false, &elsewhere, 0, AggregateClass::Harness},  // its second point
       }) {
    EXPECT_EQ(classify_aggregate_item(c.text, c.marker, *c.points, harnesses, connectors, c.tolerance), c.expected)
        << c.text;
  }
}

TEST(AggregateGeometry, PortPointsAreNormalisedAlongTheStyleAxis) {
  struct Case {
    std::int64_t width;
    std::int64_t width_frac;
    std::uint64_t style;
    std::vector<ConnectivityPoint> points;
  };
  const ConnectivityPoint location{0, 20, -1, 0};  // one fraction unit left of x = 0
  // Styles 3 and 4 stand on either side of the change of axis. In the last row the extent is
  // 300001, so y goes from 2000000 to 2300001, which is whole 23, fraction 1. In the second row
  // the composed width is -50000, which leaves one point.
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, 0, {{-1, 20, 99999, 0}}},
           {-1, 50000, 0, {{-1, 20, 99999, 0}}},
           {3, 0, 3, {{-1, 20, 99999, 0}, {2, 20, 99999, 0}}},
           {3, 1, 4, {{-1, 20, 99999, 0}, {-1, 23, 99999, 1}}},
       }) {
    EXPECT_EQ(port_connection_points(location, c.width, c.width_frac, c.style).value(), c.points) << c.style;
  }
  // The fraction of 200000 carries two wholes past INT64_MAX. The width is zero, so the failure
  // comes from the location itself.
  EXPECT_EQ(port_connection_points({INT64_MAX, 0, 200000, 0}, 0, 0, 0).error().structured(),
            "ArithmeticOverflow { phase: \"connectivity\", resource: \"composed_coordinate\", operation: "
            "\"i128_to_i64\", source_identity: None }");
}

// The flood over every line, one test per line looked at, as the reference for the index.
std::vector<std::uint64_t> connected_by_scan(const std::vector<AggregateLine>& lines, const ConnectivityPoint& seed,
                                             std::int64_t tolerance) {
  std::vector<bool> flags(lines.size(), false);
  std::vector<std::size_t> pending;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The seed has to touch a line of two or more vertices. A line of one vertex can enter only
    // through another line, in the loop below.
    if (lines[k].points.size() >= 2 && point_touches_polyline(seed, lines[k].points, tolerance)) {
      flags[k] = true;
      pending.push_back(k);
    }
  }
  // A line is flagged when it is pushed, so it enters the list at most once and the flood ends.
  while (!pending.empty()) {
    const std::size_t j = pending.back();
    pending.pop_back();
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (!flags[k] && polylines_touch(lines[j].points, lines[k].points, tolerance)) {
        flags[k] = true;
        pending.push_back(k);
      }
    }
  }
  // Collected by index rather than in the order reached, which gives an ascending list to compare
  // with the lookup's result.
  std::vector<std::uint64_t> out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (flags[k]) out.push_back(k);
  }
  return out;
}

TEST(ConnectedHarnesses, TheIndexFindsWhatAScanOfEveryLineFinds) {
  // A fixed seed repeats the generator's sequence from run to run, so a failing round can be
  // reproduced.
  std::mt19937_64 random(41);
  // Short lines on a grid of 100 mils, with odd fractions, some long and some of one vertex.
  const auto coordinate = [&] {
    // The offsets are -20000, -5000 and 10000, so two values at one grid step lie 0, 15000 or
    // 30000 apart: a tolerance of 20000 accepts the first two and rejects the last. At grid step 0
    // the negative offsets also give negative fractions.
    return static_cast<std::int64_t>(random() % 60) * 1000000 + static_cast<std::int64_t>(random() % 3) * 15000 -
           20000;
  };
  int joined = 0;  // probes that found lines through other lines
  for (int round = 0; round < 30; ++round) {
    std::vector<AggregateLine> lines;
    const int count = 5 + static_cast<int>(random() % 80);
    for (int l = 0; l < count; ++l) {
      AggregateLine line;
      // Usually one to four vertices; when l is a multiple of 7, none to three, which brings in
      // empty lines.
      const int vertices = static_cast<int>(random() % 4) + (l % 7 == 0 ? 0 : 1);
      for (int v = 0; v < vertices; ++v) line.points.push_back(at(coordinate(), coordinate()));
      // Replaces the line by one that spans far beyond the grid. Since l = 0 qualifies, each round
      // has at least one.
      if (l % 11 == 0) line.points = {at(-900000000, 0), at(900000000, coordinate())};
      lines.push_back(std::move(line));
    }
    auto index = PolylineIndex::build(lines, "local_aggregate");
    ASSERT_TRUE(index.has_value());
    // One budget serves the three joinings below, and is large so that the limit plays no part
    // here.
    RunningCount joining = harness_geometric_tests(100000000);
    auto networks = join_harness_networks(*index, lines, 20000, joining);
    ASSERT_TRUE(networks.has_value());
    // Which lines join depends on the tolerance, so each tolerance needs networks of its own.
    auto exact = join_harness_networks(*index, lines, 0, joining);
    auto exactly_touching = join_harness_networks(*index, lines, -1, joining);
    ASSERT_TRUE(exact.has_value() && exactly_touching.has_value());
    for (const std::int64_t tolerance : {std::int64_t{0}, std::int64_t{20000}, std::int64_t{-1}}) {
      for (int probe = 0; probe < 10; ++probe) {
        const ConnectivityPoint seed = probe % 2 == 0 && !lines[probe].points.empty()
                                           ? lines[probe].points.front()
                                           : at(coordinate(), coordinate());
        // The lookup must get the networks joined with the tolerance it is called with; mixing
        // them would compare different floods.
        const HarnessNetworks& networks_at = tolerance > 0 ? *networks : tolerance == 0 ? *exact : *exactly_touching;
        RunningCount tests = harness_geometric_tests(100000000);
        auto found = collect_connected_harnesses(networks_at, *index, lines, seed, tolerance, tests);
        ASSERT_TRUE(found.has_value()) << found.error().structured();
        EXPECT_EQ(*found, connected_by_scan(lines, seed, tolerance)) << round << " " << tolerance << " " << probe;
        joined += found->size() > 2 ? 1 : 0;
      }
    }
  }
  // Guards the random data: on sheets too sparse to join lines, the comparisons above would pass
  // while showing little.
  EXPECT_GT(joined, 20);
}

TEST(ConnectedHarnesses, EveryLookupChargesItsCandidates) {
  // The second line starts where the first ends, and the third is a single vertex on the first
  // line's start.
  const std::vector<AggregateLine> lines{{{at(0, 0), at(1000000, 0)}, std::nullopt},
                                         {{at(1000000, 0), at(1000000, 1000000)}, std::nullopt},
                                         {{at(0, 0)}, std::nullopt}};
  auto index = PolylineIndex::build(lines, "local_aggregate");
  ASSERT_TRUE(index.has_value());
  // With a limit of 0 the first candidate is already too many, hence the actual count of 1.
  RunningCount none = harness_geometric_tests(0);
  EXPECT_EQ(join_harness_networks(*index, lines, 0, none).error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"geometric_candidate_tests\", actual: 1, limit: 0, "
            "source_identity: None }");
  RunningCount tests = harness_geometric_tests(100);
  auto networks = join_harness_networks(*index, lines, 0, tests);
  ASSERT_TRUE(networks.has_value());
  // The seed's lookup (the one line near its first point), then per line reached the lines not
  // yet joined near its ends and segments: two for the first, none (counted once) for the others.
  EXPECT_EQ(tests.used, 1u + 2u + 1u + 1u);
  // The single vertex belongs to the network although no seed can touch it directly.
  EXPECT_EQ(networks->networks, (std::vector<std::vector<std::uint64_t>>{{0, 1, 2}}));
  RunningCount asked = harness_geometric_tests(100);
  // The seed lies mid-segment on the first line only; the other two lines come from the stored
  // network, so the lookup needs one test.
  EXPECT_EQ(collect_connected_harnesses(*networks, *index, lines, at(500000, 0), 0, asked).value(),
            (std::vector<std::uint64_t>{0, 1, 2}));
  EXPECT_EQ(collect_connected_harnesses(*networks, *index, lines, at(5000000, 5000000), 0, asked).value(),
            std::vector<std::uint64_t>{});
  EXPECT_EQ(asked.used, 2u);  // one candidate, then an empty lookup that counts once
  auto empty = PolylineIndex::build({}, "local_aggregate");
  // Without lines nothing is charged, so even a limit of 0 succeeds.
  RunningCount free = harness_geometric_tests(0);
  EXPECT_TRUE(join_harness_networks(*empty, {}, 0, free)->networks.empty());
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
