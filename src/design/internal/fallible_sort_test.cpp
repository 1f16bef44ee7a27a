/*
 * Checks the fallible sorts for the order they produce, the place where equal items end, the
 * number of comparisons and the behaviour on a failing comparison. Items carry a key that is
 * compared and a tag that is not, so reading the tags back after a sort shows what happened to
 * equal keys. Expected tag strings pin the exact procedure, not merely a sorted result.
 */
#include "design/internal/fallible_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace norvex::design::internal {
namespace {

struct Tagged {
  int key = 0;
  char tag = 0;
};

// Counts across every sort it is handed to, so a test that checks the count must do so before
// reusing the object.
struct CountingCompare {
  int comparisons = 0;
  DesignResult<std::weak_ordering> operator()(const Tagged& a, const Tagged& b) {
    ++comparisons;
    return a.key <=> b.key;
  }
};

std::string tags(const std::vector<Tagged>& items) {
  std::string out;
  for (const Tagged& item : items) out.push_back(item.tag);
  return out;
}

TEST(FallibleIntrosort, SmallRangesFollowTheFixedExchanges) {
  CountingCompare compare;
  // b and b' are equal, a is less: the three exchanges reverse the equal pair.
  std::vector<Tagged> three = {{2, 'b'}, {2, 'B'}, {1, 'a'}};
  // From b B a the first compare finds a tie, the second swaps the outer two into a B b, and the
  // third finds a tie again: three comparisons, with B now ahead of b.
  ASSERT_TRUE(fallible_introsort(std::span(three), sort_depth_budget(3), compare));
  EXPECT_EQ(tags(three), "aBb");
  EXPECT_EQ(compare.comparisons, 3);
  // Insertion keeps equal items in input order.
  std::vector<Tagged> four = {{2, 'x'}, {1, 'p'}, {2, 'y'}, {1, 'q'}};
  ASSERT_TRUE(fallible_introsort(std::span(four), sort_depth_budget(4), compare));
  EXPECT_EQ(tags(four), "pqxy");
}

TEST(FallibleIntrosort, LargeRangesPartitionOrFallBackToHeapsort) {
  // 16 is the last size sorted by insertion, which is chosen before the depth is looked at, so
  // depth 0 changes nothing there. From 17 on, depth 0 goes straight to heapsort and the normal
  // budget partitions.
  for (const std::size_t n : {16u, 17u, 40u}) {
    for (const std::uint64_t depth : {sort_depth_budget(n), std::uint64_t{0}}) {
      std::vector<Tagged> items;
      // 7 shares no factor with 16, 17 or 40, so the keys are a shuffled run of distinct values
      // from 0 to n - 1.
      for (std::size_t i = 0; i < n; ++i) items.push_back({static_cast<int>((i * 7) % n), static_cast<char>('a' + i % 26)});
      CountingCompare compare;
      ASSERT_TRUE(fallible_introsort(std::span(items), depth, compare));
      EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const Tagged& a, const Tagged& b) { return a.key < b.key; }))
          << n << " " << depth;
    }
  }
  EXPECT_EQ(sort_depth_budget(1), 2u);
  // 17 has 59 leading zero bits in 64, so the budget is 128 - 118 = 10, the same as 2 × (4 + 1).
  EXPECT_EQ(sort_depth_budget(17), 10u);
}

TEST(FallibleIntrosortByPosition, ComparesAndOrdersAsTheSortInPlace) {
  // Few distinct keys, so that equal items show where each sort leaves them; sizes for the
  // fixed exchanges, insertion, partitions and (without depth) heapsort.
  for (const std::size_t n : {2u, 3u, 9u, 16u, 17u, 40u, 97u}) {
    for (const std::uint64_t depth : {sort_depth_budget(n), std::uint64_t{0}}) {
      std::vector<Tagged> in_place;
      for (std::size_t i = 0; i < n; ++i) in_place.push_back({static_cast<int>((i * 5 + 3) % 4), static_cast<char>('!' + i)});
      std::vector<Tagged> by_position = in_place;
      CountingCompare direct;
      CountingCompare through_positions;
      ASSERT_TRUE(fallible_introsort(std::span(in_place), depth, direct));
      ASSERT_TRUE(fallible_introsort_by_position(std::span(by_position), depth, through_positions));
      EXPECT_EQ(tags(by_position), tags(in_place)) << n << " " << depth;
      EXPECT_EQ(through_positions.comparisons, direct.comparisons) << n << " " << depth;
    }
  }
}

TEST(FallibleIntrosortByPosition, FailsAtTheSameComparisonAndLeavesTheFirstOrder) {
  std::vector<Tagged> items;
  for (int i = 0; i < 20; ++i) items.push_back({(i * 7) % 5, static_cast<char>('a' + i)});
  const std::string first = tags(items);
  int calls = 0;
  // With 20 items the ninth comparison falls inside the first partition, after its three median
  // compares. Positions 9 and 18 have been exchanged by then, so an unchanged tag order shows that
  // the items themselves were not touched.
  const auto fails_ninth = [&](const Tagged& a, const Tagged& b) -> DesignResult<std::weak_ordering> {
    if (++calls == 9) return std::unexpected(invariant_failed("compiler_assembly", "no order"));
    return a.key <=> b.key;
  };
  EXPECT_EQ(fallible_introsort_by_position(std::span(items), sort_depth_budget(items.size()), fails_ninth)
                .error()
                .structured(),
            "Invariant { phase: \"compiler_assembly\", reason: \"no order\" }");
  // Still nine: no comparison follows the failed one.
  EXPECT_EQ(calls, 9);
  EXPECT_EQ(tags(items), first);
}

TEST(ChargedMergeSort, IsStableChargesEachComparisonAndStopsAtTheCeiling) {
  std::vector<Tagged> items = {{2, 'x'}, {1, 'p'}, {2, 'y'}, {1, 'q'}, {0, 'a'}};
  std::vector<Tagged> scratch;
  RunningCount tests{.rule = {.phase = "local_scalar", .resource = "name_resolution_candidate_tests",
                              .overflow_resource = "name_resolution_candidate_tests", .limit = 100}};
  int comparisons = 0;
  const auto compare = [&](const Tagged& a, const Tagged& b) -> DesignResult<std::strong_ordering> {
    ++comparisons;
    return a.key <=> b.key;
  };
  ASSERT_TRUE(charged_merge_sort(items, scratch, tests, compare));
  EXPECT_EQ(tags(items), "apqxy");
  // Six in this case: two for the runs of one, three to merge p x with q y, one to place a. The
  // lone fifth item is copied without a charge in the first two passes.
  EXPECT_EQ(tests.used, static_cast<std::uint64_t>(comparisons));
  // The test past the ceiling is refused before its comparison is made.
  std::vector<Tagged> again = {{2, 'x'}, {1, 'p'}, {0, 'a'}};
  // Takes over the rule but starts from zero. With a limit of 1 the first merge is paid for, and
  // the second charge reports the count it would have reached, 2.
  RunningCount spent{.rule = tests.rule, .used = 0};
  spent.rule.limit = 1;
  comparisons = 0;
  EXPECT_EQ(charged_merge_sort(again, scratch, spent, compare).error().structured(),
            "LimitExceeded { phase: \"local_scalar\", resource: \"name_resolution_candidate_tests\", actual: 2, "
            "limit: 1, source_identity: None }");
  EXPECT_EQ(comparisons, 1);
}

TEST(FallibleInsertionSort, KeepsEqualItemsInOrderAndEndsAtTheFirstError) {
  std::vector<Tagged> items = {{2, 'x'}, {1, 'p'}, {2, 'y'}, {1, 'q'}};
  const auto greater = [](const Tagged& a, const Tagged& b) -> DesignResult<bool> { return a.key > b.key; };
  ASSERT_TRUE(fallible_insertion_sort(items, greater));
  EXPECT_EQ(tags(items), "pqxy");
  std::vector<Tagged> failing = {{2, 'x'}, {1, 'p'}, {0, 'a'}};
  int calls = 0;
  // The first call moves p before x; the second compares x with a and fails, so the sort ends
  // there with its error passed through unchanged.
  const auto fails_second = [&](const Tagged& a, const Tagged& b) -> DesignResult<bool> {
    if (++calls == 2) return std::unexpected(invariant_failed("compiler_assembly", "no order"));
    return a.key > b.key;
  };
  EXPECT_EQ(fallible_insertion_sort(failing, fails_second).error().structured(),
            "Invariant { phase: \"compiler_assembly\", reason: \"no order\" }");
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace norvex::design::internal
