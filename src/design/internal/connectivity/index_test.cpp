/*
 * Checks the connectivity index from tolerance rounding and the point-on-segment test up to whole
 * builds, queries and refusals. The cases draw small wires with at(), whose optional last two
 * arguments are fractions of a whole unit, 100000 to the unit, and then compare union-find roots
 * or the points a query returns. Queries spend from the same candidate count as the build, so a
 * query's outcome can depend on what ran before it on that index. Refusals are compared by their
 * structured() text, so a change to that text shows up here too.
 */
#include "design/internal/connectivity/index.hpp"

#include <gtest/gtest.h>

#include "design/internal/connectivity/connectivity_test_support.hpp"

#include <limits>

namespace norvex::design::internal::connectivity {
namespace {

using testing::at;

ConnectivityWire wire(std::vector<ConnectivityPoint> points, std::optional<std::string> uid = std::nullopt) {
  return {std::move(points), std::move(uid)};
}

// For inputs that must build, without extra segments and with cell size 100. Cases that expect a
// refusal call build_connectivity_index directly, because this helper unwraps the result.
ConnectivityIndexBuild build(const std::vector<ConnectivityWire>& wires, std::int64_t tolerance,
                             const std::vector<ConnectivityPoint>& junctions = {},
                             project::DesignLimits limits = {}) {
  auto built = build_connectivity_index(wires, {}, junctions, tolerance, 100, limits);
  EXPECT_TRUE(built) << built.error().structured();
  return std::move(*built);
}

// Two points are one net when ensure_key gives the same root for both, however long the chain of
// joins between them.
bool joined(ConnectivityIndexBuild& built, const ConnectivityPoint& a, const ConnectivityPoint& b) {
  return *built.union_find.ensure_key(a) == *built.union_find.ensure_key(b);
}

TEST(ToleranceUnits, RoundUpAndSaturate) {
  struct Case {
    std::int64_t tolerance, units;
  };
  // 100001 gives 2 because any remainder counts as a whole unit. The largest int64 would round up
  // to 92233720368548, but the result is capped one below that; adding 99999 before dividing would
  // overflow for this input.
  for (const Case& c : std::initializer_list<Case>{{-5, 0},
                                                   {0, 0},
                                                   {1, 1},
                                                   {20000, 1},
                                                   {100000, 1},
                                                   {100001, 2},
                                                   {std::numeric_limits<std::int64_t>::max(), 92233720368547}}) {
    EXPECT_EQ(tolerance_units(c.tolerance), c.units) << c.tolerance;
  }
}

TEST(PointOnSegment, ExactOnStraightSegmentsAndStrictAtSlantedEnds) {
  struct Case {
    ConnectivityPoint point, start, end;
    std::int64_t tolerance;
    bool on;
  };
  // The same end point passes on a vertical segment and fails on a slanted one, since only the
  // slanted case uses a strict box. The point one fraction unit off the diagonal lies about 0.7
  // units from it, which is why tolerance 0 rejects it and 1 accepts it.
  for (const Case& c : std::initializer_list<Case>{
           {at(0, 5), at(0, 0), at(0, 10), 0, true},            // vertical, inside
           {at(0, 10), at(0, 0), at(0, 10), 0, true},           // vertical, its own end
           {at(0, 11), at(0, 0), at(0, 10), 0, false},
           {at(5, 0, 0, 20000), at(0, 0), at(10, 0), 20000, true},  // horizontal within the tolerance
           {at(5, 0, 0, 20001), at(0, 0), at(10, 0), 20000, false},
           {at(0, 0), at(0, 0), at(10, 10), 0, false},          // a slanted segment's own ends fail the box
           {at(10, 10), at(0, 0), at(10, 10), 0, false},
           {at(5, 5), at(0, 0), at(10, 10), 0, true},
           {at(5, 5, 1, 0), at(0, 0), at(10, 10), 0, false},    // one fraction unit off
           {at(5, 5, 1, 0), at(0, 0), at(10, 10), 1, true},
           {at(3, 3), at(3, 3), at(3, 3), 0, true},             // a point segment counts as vertical
       }) {
    EXPECT_EQ(point_on_segment(c.point, c.start, c.end, c.tolerance), c.on)
        << c.point.x << "," << c.point.y << " on " << c.start.x << "," << c.start.y << "-" << c.end.x << ","
        << c.end.y;
  }
}

TEST(ConnectivityIndex, WireEndsJoinWithinTheToleranceOnBothAxes) {
  struct Case {
    std::int64_t dx_frac, dy_frac;
    bool joined;
  };
  // The limit is inclusive and applies to each axis alone: 20000 on both axes joins although the
  // straight distance is about 28284, while 20001 on one axis is enough to keep the wires apart.
  for (const Case& c : std::initializer_list<Case>{{20000, 20000, true}, {20001, 0, false}, {0, 20001, false}}) {
    auto built = build({wire({at(0, 0), at(10, 0)}), wire({at(10, 0, c.dx_frac, c.dy_frac), at(20, 0)})}, 20000);
    // The far ends are compared, so a match needs the near ends joined and also each wire's own
    // two points joined.
    EXPECT_EQ(joined(built, at(0, 0), at(20, 0)), c.joined) << c.dx_frac << " " << c.dy_frac;
  }
}

TEST(ConnectivityIndex, TJunctionsJoinOnlyExactlyButJunctionsWithinTheTolerance) {
  // A wire end on the interior of a horizontal segment.
  auto tee = build({wire({at(0, 0), at(100, 0)}), wire({at(50, 0), at(50, 40)})}, 0);
  // (50, 0) is no endpoint of the first wire, so this join can come only from testing the point
  // against the segment.
  EXPECT_TRUE(joined(tee, at(0, 0), at(50, 40)));
  // One fraction unit off a slanted segment: no T-junction, but a junction there joins.
  const std::vector<ConnectivityWire> slanted{wire({at(0, 0), at(100, 100)}), wire({at(50, 50, 1, 0), at(50, 90)})};
  // The tolerance of 20000 is far wider than the offset, which shows that a wire end on a
  // segment's interior ignores it.
  auto apart = build(slanted, 20000);
  EXPECT_FALSE(joined(apart, at(0, 0), at(50, 90)));
  // The junction sits on the second wire's end and within the tolerance of the slanted segment, so
  // it links the two wires that stayed apart above.
  auto with_junction = build(slanted, 20000, {at(50, 50, 1, 0)});
  EXPECT_TRUE(joined(with_junction, at(0, 0), at(50, 90)));
}

TEST(ConnectivityIndex, WireIdentitiesAndOnePointWires) {
  auto built = build({wire({at(0, 0), at(10, 0)}, "W1"), wire({at(10, 0), at(10, 10)}, "W2"),
                      wire({at(500, 500)}, "LONE"), wire({})},
                     0);
  // Only the two-point wires add endpoints and segments, 2 + 2 and 1 + 1. The one-point wire still
  // gets a union-find key and keeps its identity, and the empty wire adds nothing.
  EXPECT_EQ(built.index.endpoint_points.size(), 4u);
  EXPECT_EQ(built.index.segment_starts.size(), 2u);
  EXPECT_TRUE(built.union_find.contains(at(500, 500)));
  // The map is keyed by root, and which point becomes the root is left open, so it is looked up
  // rather than assumed.
  const ConnectivityPoint root = *built.union_find.ensure_key(at(0, 0));
  EXPECT_EQ(built.wire_ids_by_root.at(root), (std::vector<std::string>{"W1", "W2"}));
  EXPECT_EQ(built.wire_ids_by_root.at(at(500, 500)), (std::vector<std::string>{"LONE"}));
}

TEST(ConnectivityIndex, QueriesLookAcrossCellsByFloorDivisionAndReturnDistinctPoints) {
  auto built = build({wire({at(0, 0), at(0, 50)}), wire({at(0, 0), at(50, 0)})}, 20000);
  // A point in cell (-1, -1) just below and left of the origin.
  auto matches = find_endpoint_matches(built.index, at(-1, -1, 90000, 90000), 20000);
  ASSERT_TRUE(matches);
  // The point is 10000 short of the origin on both axes. Both wires start there, so two endpoints
  // match but one point is returned.
  EXPECT_EQ(*matches, (std::vector<ConnectivityPoint>{at(0, 0)}));
  // Now x is 30000 short while y still fits, and one failing axis is enough.
  auto none = find_endpoint_matches(built.index, at(-1, -1, 70000, 90000), 20000);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // No wire end is near (0, 20), so the answer is the start of the vertical segment, which the
  // point misses by 10000.
  auto contacts = find_wire_contacts_at(built.index, at(0, 20, 10000, 0), 20000);
  ASSERT_TRUE(contacts);
  EXPECT_EQ(*contacts, (std::vector<ConnectivityPoint>{at(0, 0)}));
  auto strict = find_wire_contacts_strict(built.index, at(0, 20, 10000, 0), 20000);
  ASSERT_TRUE(strict);
  EXPECT_TRUE(strict->empty());
}

TEST(ConnectivityIndex, TheCandidateBudgetCoversTheBuildAndEveryQuery) {
  const std::vector<ConnectivityWire> wires{wire({at(0, 0), at(10, 0)})};
  auto probe = build(wires, 0);
  const std::uint64_t used_by_build = probe.index.candidate_tests.used;
  ASSERT_GT(used_by_build, 0u);
  project::DesignLimits limits;
  // A ceiling equal to the build's own use still lets the build through, leaving nothing for the
  // query: its first candidate is refused and reported as used_by_build + 1.
  limits.geometric_candidate_tests = used_by_build;
  auto built = build(wires, 0, {}, limits);
  auto refused = find_endpoint_matches(built.index, at(0, 0), 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            "LimitExceeded { phase: \"connectivity_index\", resource: \"geometric_candidate_tests\", actual: " +
                std::to_string(used_by_build + 1) + ", limit: " + std::to_string(used_by_build) +
                ", source_identity: None }");
  // One less makes the build fail on its last candidate, so the reported count is the full use of
  // the unrestricted build.
  limits.geometric_candidate_tests = used_by_build - 1;
  auto during_build = build_connectivity_index(wires, {}, {}, 0, 100, limits);
  ASSERT_FALSE(during_build);
  EXPECT_NE(during_build.error().structured().find("actual: " + std::to_string(used_by_build)), std::string::npos);
}

TEST(ConnectivityIndex, RefusesWhatItCannotIndex) {
  struct Case {
    std::vector<ConnectivityWire> wires;
    std::int64_t cell_size;
    project::DesignLimits limits;
    const char* error;
  };
  project::DesignLimits two_items;
  two_items.net_items = 2;
  project::DesignLimits few_links;
  few_links.graphical_artifact_links = 3;
  // In the last case the first segment alone lists 4 entries, already over the limit of 3, so the
  // error reports 4 and not the total of 6.
  for (const Case& c : std::vector<Case>{
           {{wire({at(0, 0), at(1, 0)})}, 0, {},
            "Contract { schema: \"norvex_tembly.netlist.b0\", reason: \"wire geometry cell size must be positive\" }"},
           {{wire({at(0, 0), at(1, 0), at(2, 0)})}, 100, two_items,
            "LimitExceeded { phase: \"connectivity_index\", resource: \"net_items\", actual: 3, limit: 2, "
            "source_identity: None }"},
           // A segment over 2 x 2 cells, then one over 1 x 2 more: 6 entries in all.
           {{wire({at(0, 0), at(100, 100)}), wire({at(0, 0), at(0, 100)})}, 100, few_links,
            "LimitExceeded { phase: \"connectivity_index\", resource: \"graphical_artifact_links\", actual: 4, "
            "limit: 3, source_identity: None }"},
       }) {
    auto built = build_connectivity_index(c.wires, {}, {}, 0, c.cell_size, c.limits);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().structured(), c.error);
  }
}

TEST(ConnectivityIndex, ExtraSegmentsJoinAsTwoPointWiresWithoutIdentity) {
  const std::vector<WireSegment> ports{{at(10, 0), at(20, 0)}};
  // The extra segment starts at the wire's end, so it joins the net, but having no identity it
  // leaves a single entry in the map.
  auto built = build_connectivity_index(std::vector<ConnectivityWire>{wire({at(0, 0), at(10, 0)}, "W")}, ports, {},
                                        0, 100, {});
  ASSERT_TRUE(built);
  EXPECT_TRUE(*built->union_find.ensure_key(at(20, 0)) == *built->union_find.ensure_key(at(0, 0)));
  EXPECT_EQ(built->wire_ids_by_root.size(), 1u);
}

}  // namespace
}  // namespace norvex::design::internal::connectivity
