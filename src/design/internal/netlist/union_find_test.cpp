/*
 * Pins what callers of the union-find rely on: which point becomes the root of a join, when the
 * ceiling refuses a key, and what makes two points one key. The cases read roots back with
 * ensure_key, which adds nothing for a key already present. One case runs the same joins by point
 * and by key number and expects equal keys and roots.
 */
#include "design/internal/netlist/union_find.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::netlist {
namespace {

constexpr ConnectivityPoint kA{1, 1, 0, 0};
constexpr ConnectivityPoint kB{2, 2, 0, 0};
constexpr ConnectivityPoint kC{3, 3, 0, 0};

TEST(UnionFind, TheSecondPointsRootBecomesTheRootOfAJoin) {
  UnionFind sets(100);
  EXPECT_EQ(*sets.ensure_key(kA), kA);
  ASSERT_TRUE(sets.unite(kA, kB));
  EXPECT_EQ(*sets.ensure_key(kA), kB);
  // The root of kA is already kB, so kC goes under kB and not under kA.
  ASSERT_TRUE(sets.unite(kC, kA));
  EXPECT_EQ(*sets.ensure_key(kC), kB);
  EXPECT_EQ(*sets.ensure_key(kB), kB);
  EXPECT_EQ(sets.size(), 3u);
  // Keys are numbered as they arrive: a before b when both are new.
  UnionFind fresh(100);
  ASSERT_TRUE(fresh.unite(kC, kA));
  EXPECT_EQ(fresh.keys(), (std::vector<ConnectivityPoint>{kC, kA}));
}

TEST(UnionFind, TheCeilingIsTestedOnEveryCall) {
  UnionFind sets(2);
  ASSERT_TRUE(sets.ensure_key(kA));
  ASSERT_TRUE(sets.ensure_key(kB));
  EXPECT_TRUE(sets.ensure_key(kA));
  auto refused = sets.ensure_key(kC);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().structured(),
            "LimitExceeded { phase: \"netlist_union_find\", resource: \"net_items\", actual: 3, limit: 2, "
            "source_identity: None }");
  // Both keys are present, so a full structure still joins them; the next join needs kC as a third
  // key and is refused.
  EXPECT_TRUE(sets.unite(kA, kB));
  EXPECT_FALSE(sets.unite(kA, kC));
  EXPECT_EQ(sets.size(), 2u);
}

TEST(UnionFind, KeysAreTheFourWordsAsStored) {
  UnionFind sets(10);
  ASSERT_TRUE(sets.unite(kA, kA));  // a new point joined with itself adds one key
  EXPECT_EQ(sets.size(), 1u);
  const ConnectivityPoint whole{1, 0, 0, 0};
  // Both points compose to x = 100000 yet stay two keys, which with kA and the point below makes
  // four.
  const ConnectivityPoint as_fraction{0, 0, 100000, 0};
  EXPECT_EQ(*sets.ensure_key(whole), whole);
  EXPECT_EQ(*sets.ensure_key(as_fraction), as_fraction);
  EXPECT_EQ(*sets.ensure_key({1, 1, 0, 1}), (ConnectivityPoint{1, 1, 0, 1}));
  EXPECT_EQ(sets.size(), 4u);
}

TEST(UnionFind, JoinsByNumberMatchJoinsByPoint) {
  constexpr ConnectivityPoint kD{4, 4, 0, 0};
  // Keys arrive as kA 0, kB 1, kC 2, kD 3; kD joins through the root of kA, so all four end under
  // kB.
  const std::vector<std::pair<ConnectivityPoint, ConnectivityPoint>> joins{{kA, kB}, {kC, kC}, {kD, kA}, {kC, kB}};
  UnionFind by_point(100);
  UnionFind by_number(100);
  for (const auto& [a, b] : joins) {
    ASSERT_TRUE(by_point.unite(a, b));
    const auto na = by_number.key_number(a);
    const auto nb = by_number.key_number(b);
    ASSERT_TRUE(na && nb);
    by_number.unite_numbers(*na, *nb);
  }
  ASSERT_EQ(by_number.keys(), by_point.keys());
  for (std::uint32_t n = 0; n < by_number.size(); ++n) {
    const ConnectivityPoint key = by_number.keys()[n];
    EXPECT_EQ(*by_number.key_number(key), n);  // a present key keeps its number
    EXPECT_EQ(by_number.root_of_number(n), *by_point.ensure_key(key));
  }
  EXPECT_EQ(by_number.size(), 4u);
  UnionFind full(1);
  ASSERT_TRUE(full.key_number(kA));
  EXPECT_FALSE(full.key_number(kB));
  EXPECT_EQ(full.size(), 1u);
}

TEST(UnionFind, LongChainsKeepOneRoot) {
  UnionFind sets(200000);
  // Each join hangs the current root i under i + 1, leaving one chain of 99999 links for the first
  // lookup below to walk.
  for (std::int64_t i = 0; i + 1 < 100000; ++i) ASSERT_TRUE(sets.unite({i, 0, 0, 0}, {i + 1, 0, 0, 0}));
  const ConnectivityPoint last{99999, 0, 0, 0};
  for (std::int64_t i = 0; i < 100000; i += 997) EXPECT_EQ(*sets.ensure_key({i, 0, 0, 0}), last);
  EXPECT_EQ(sets.size(), 100000u);
}

}  // namespace
}  // namespace norvex::design::internal::netlist
