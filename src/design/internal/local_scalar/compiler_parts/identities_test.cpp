/*
 * Checks the making and recognising of net uids, the renumbering of nets with and without an
 * order, and the connection point of a sheet entry. The renumbering tests build entries with
 * provisional uids, give some of them roots, and then look at the nets, the root table and the
 * removed rows together. The order test compares two routes to the same arrangement instead of
 * listing expected values. Failures are compared by their structured text.
 */
#include "design/internal/local_scalar/compiler_parts/identities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/local_scalar/compiler_parts/sheet_entry_point.hpp"
#include "design/internal/local_scalar/sources_test_support.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

using testing::at;

TEST(LocalNetUid, HexadecimalOfAtLeastTwelveDigits) {
  struct Case {
    std::uint64_t number;
    const char* uid;
  };
  // 281474976710655 is 2^48 - 1, the last number that fits twelve digits; the next one grows the
  // text to thirteen, and the largest 64-bit number takes sixteen.
  for (const Case& c : std::initializer_list<Case>{{0, "local-000000000000"},
                                                   {15, "local-00000000000f"},
                                                   {26, "local-00000000001a"},
                                                   {281474976710655, "local-ffffffffffff"},
                                                   {281474976710656, "local-1000000000000"},
                                                   {18446744073709551615ULL, "local-ffffffffffffffff"}}) {
    EXPECT_EQ(*local_net_uid(c.number, "local_scalar"), c.uid) << c.number;
  }
}

TEST(LocalNetUid, ToldFromTheNumberItNames) {
  struct Case {
    const char* text;
    std::uint64_t number;
    bool names;
  };
  // The refused rows each break one rule: another number, an upper-case digit, needless padding, a
  // digit too few, a wrong prefix of the right length, and no text at all.
  for (const Case& c : std::initializer_list<Case>{{"local-000000000000", 0, true},
                                                   {"local-00000000001a", 26, true},
                                                   {"local-1000000000000", 281474976710656, true},
                                                   {"local-ffffffffffffffff", 18446744073709551615ULL, true},
                                                   {"local-00000000001a", 27, false},
                                                   {"local-00000000001A", 26, false},
                                                   {"local-0000000000001a", 26, false},
                                                   {"local-00000000001", 1, false},
                                                   {"lokal-00000000001a", 26, false},
                                                   {"", 0, false}}) {
    EXPECT_EQ(is_local_net_uid(c.text, c.number), c.names) << c.text << " " << c.number;
  }
}

TEST(LocalNetUid, RenumberingNetsInTheirPlacesKeepsEveryUid) {
  std::vector<LocalNetEntry> nets(3);
  for (std::uint64_t i = 0; i < nets.size(); ++i) nets[i].net.identity = *local_net_uid(i, "local_scalar");
  nets[2].root = at(1, 1);
  std::vector<RemovedLocalItem> removed(2);
  removed[0].source_net_uid = "local-000000000001";
  // No net has the number 7, so this row shows that a uid naming no net is left alone.
  removed[1].source_net_uid = "local-000000000007";
  auto renumbered = renumber_local_nets(nets, removed);
  ASSERT_TRUE(renumbered);
  ASSERT_EQ(renumbered->ordered_local_nets.size(), 3u);
  for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(renumbered->ordered_local_nets[i].identity, *local_net_uid(i, "x"));
  EXPECT_EQ(removed[0].source_net_uid, "local-000000000001");
  EXPECT_EQ(removed[1].source_net_uid, "local-000000000007");
  EXPECT_EQ(renumbered->position_of(at(1, 1)), 2u);
}

TEST(LocalNetUid, RenumberingRewritesTheRemovedRowsThatNamedANet) {
  std::vector<LocalNetEntry> nets(4);
  for (std::uint64_t i = 0; i < nets.size(); ++i) nets[i].net.identity = *local_net_uid(i, "local_scalar");
  nets[0].root = at(1, 1);
  nets[1].root = at(2, 2);
  // The net first at row 3 ends first.
  std::swap(nets[0], nets[3]);
  std::vector<RemovedLocalItem> removed(2);
  removed[0].source_net_uid = "local-000000000003";
  // After the swap the entries hold the old uids 3, 1, 2, 0, so positions 0 and 3 differ from
  // their uids and the rewriting path runs.
  auto renumbered = renumber_local_nets(nets, removed);
  ASSERT_TRUE(renumbered);
  ASSERT_EQ(renumbered->ordered_local_nets.size(), 4u);
  EXPECT_EQ(renumbered->ordered_local_nets[0].identity, "local-000000000000");
  EXPECT_EQ(removed[0].source_net_uid, "local-000000000000");
  EXPECT_EQ(removed[1].source_net_uid, "");
  // A root travels with its net: the one first at row 0 is now at 3, while the one at row 1 has
  // not moved.
  EXPECT_EQ(renumbered->position_of(at(1, 1)), 3u);
  EXPECT_EQ(renumbered->position_of(at(2, 2)), 1u);
  EXPECT_EQ(renumbered->position_of(at(1, 2)), std::nullopt);
  EXPECT_EQ(renumbered->root_positions.size(), 2u);

  std::vector<LocalNetEntry> twins(2);
  // The first twin already matches position 0 but the second does not match position 1, so the
  // nets are not in place and the same old uid is entered twice.
  twins[0].net.identity = twins[1].net.identity = "local-000000000000";
  std::vector<RemovedLocalItem> none;
  EXPECT_EQ(renumber_local_nets(twins, none).error().structured(),
            "Invariant { phase: \"local_scalar\", reason: \"local net UID rewrite source is duplicated\" }");
}

TEST(LocalNetUid, RenumberingInAnOrderMatchesMovingTheNetsThereFirst) {
  // Each order gives the nets, roots and rewritten removed rows that moving the nets into it and
  // renumbering them where they stand give.
  const auto nets_of = [] {
    std::vector<LocalNetEntry> nets(4);
    for (std::uint64_t i = 0; i < nets.size(); ++i) {
      nets[i].net.identity = *local_net_uid(i, "local_scalar");
      nets[i].net.name = "N" + std::to_string(i);
    }
    nets[0].root = at(1, 1);
    nets[2].root = at(2, 2);
    // Nets 0 and 3 share a root on purpose, so the position kept for it depends on the order: {3,
    // 2, 1, 0} puts net 0 last and keeps 3, while {1, 3, 0, 2} puts them at 2 and 1 and keeps 2.
    nets[3].root = at(1, 1);
    return nets;
  };
  const auto removed_of = [] {
    std::vector<RemovedLocalItem> removed(3);
    removed[0].source_net_uid = "local-000000000000";
    removed[1].source_net_uid = "local-000000000003";
    // This uid belongs to no net and must come through every order unchanged.
    removed[2].source_net_uid = "local-000000000009";
    return removed;
  };
  for (const std::vector<std::uint64_t>& order : std::initializer_list<std::vector<std::uint64_t>>{
           {}, {0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}}) {
    // The empty order and {0, 1, 2, 3} leave the nets in place; the other three take the rewriting
    // path. Under {1, 3, 0, 2} a removed row naming net 3 ends up naming position 1.
    std::vector<LocalNetEntry> moved = nets_of();
    if (!order.empty()) {
      std::vector<LocalNetEntry> placed;
      for (const std::uint64_t from : order) placed.push_back(std::move(moved[from]));
      moved = std::move(placed);
    }
    std::vector<RemovedLocalItem> removed_moved = removed_of();
    auto expected = renumber_local_nets(moved, removed_moved);
    ASSERT_TRUE(expected);

    std::vector<LocalNetEntry> nets = nets_of();
    std::vector<RemovedLocalItem> removed = removed_of();
    auto renumbered = renumber_local_nets(nets, order, removed);
    ASSERT_TRUE(renumbered);
    ASSERT_EQ(renumbered->ordered_local_nets.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(renumbered->ordered_local_nets[i].name, expected->ordered_local_nets[i].name) << i;
      EXPECT_EQ(renumbered->ordered_local_nets[i].identity, expected->ordered_local_nets[i].identity) << i;
    }
    EXPECT_EQ(renumbered->root_positions, expected->root_positions);
    for (std::size_t r = 0; r < removed.size(); ++r) {
      EXPECT_EQ(removed[r].source_net_uid, removed_moved[r].source_net_uid) << r;
    }
    // The entries are emptied by the call, so a caller cannot go on using them.
    EXPECT_TRUE(nets.empty());
  }
}

TEST(SheetEntryPoint, OnEachSideOfTheSymbolNormalised) {
  struct Case {
    ConnectivityPoint location;
    std::int64_t side, frac, frac1;
    ConnectivityPoint point;
  };
  // With 80, 60 and a distance of 2, side 0 lowers y by 20, side 1 does the same and adds 80 to x,
  // side 2 adds 20 to x, and side 3 does that and lowers y by 60. The row with a fraction of
  // -30000 borrows one whole: 100 becomes 99 and the fraction 70000.
  for (const Case& c : std::initializer_list<Case>{
           {at(100, 500), 0, 0, 0, at(100, 480)},
           {at(100, 500), 1, 0, 0, at(180, 480)},
           {at(100, 500), 2, 0, 0, at(120, 500)},
           {at(100, 500), 3, 0, 0, at(120, 440)},
           {at(100, 500, -30000, 0), 0, 0, 0, at(99, 480, 70000, 0)},
           {at(100, 500), 2, 5, 999, at(120, 500, 50, 0)},  // the first fraction wins, times 10
           {at(100, 500), 2, 0, 999, at(120, 500, 999, 0)},
       }) {
    const SheetEntryPlacement placement{80, 0, 60, 0, c.side, 2, c.frac, c.frac1};
    auto point = sheet_entry_connection_point(c.location, placement);
    ASSERT_TRUE(point) << point.error().structured();
    EXPECT_EQ(*point, c.point) << c.side;
  }
  // The sides run from 0 to 3, so 4 is the first value refused.
  EXPECT_EQ(sheet_entry_connection_point(at(100, 500), {80, 0, 60, 0, 4, 2, 0, 0}).error().structured(),
            "Contract { schema: \"norvex_tembly.netlist.b0\", reason: \"unknown sheet-entry side\" }");
  // A whole part beyond the signed 64-bit range fails whichever side is asked for.
  const ConnectivityPoint far{std::numeric_limits<std::int64_t>::max(), 0, 100000, 0};
  // The fraction 100000 makes one whole, which carries x past the largest signed 64-bit value even
  // with every placement value at zero.
  EXPECT_EQ(sheet_entry_connection_point(far, {0, 0, 0, 0, 0, 0, 0, 0}).error().structured(),
            "ArithmeticOverflow { phase: \"connectivity\", resource: \"composed_coordinate\", operation: "
            "\"i128_to_i64\", source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::local_scalar::compiler_parts
