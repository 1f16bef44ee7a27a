/*
 * Runs one table of charges through both forms of count_after, checking outcome and raised total
 * at and just past the ceiling and the 64-bit limit, then checks saturating_add at that same
 * limit.
 */
#include "core/running_count.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

namespace norvex::core {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(CountAfter, RaisesByCheckedAdditionAndComparesAfterTheRaise) {
  using Outcome = CountAfter::Outcome;
  struct Case {
    std::uint64_t used, count, weight, ceiling;
    Outcome outcome;
    std::uint64_t total;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, 1, 0, Outcome::within, 0},
           {3, 2, 1, 5, Outcome::within, 5},  // a count equal to its ceiling passes
           {3, 3, 1, 5, Outcome::above_ceiling, 6},
           {kMax - 1, 1, 1, kMax, Outcome::within, kMax},
           {kMax, 1, 1, kMax, Outcome::wraps, 0},
           {10, 4, 8, 42, Outcome::within, 42},
           {10, 4, 9, 42, Outcome::above_ceiling, 46},
           {0, kMax / 2 + 1, 2, kMax, Outcome::wraps, 0},  // the product wraps, not the sum
           {1, kMax / 2, 2, kMax, Outcome::within, kMax},
       }) {
    // A weight of 1 picks the three-argument overload, so a row meant to exercise the product
    // needs another weight: {10, 4, 9, 42} goes through 4 * 9 = 36 to 46.
    const CountAfter after = c.weight == 1 ? count_after(c.used, c.count, c.ceiling)
                                           : count_after(c.used, c.count, c.weight, c.ceiling);
    EXPECT_EQ(after.outcome, c.outcome) << c.used << " + " << c.count << " * " << c.weight;
    EXPECT_EQ(after.total, c.total) << c.used << " + " << c.count << " * " << c.weight;
  }
  // The first sum lands exactly on kMax without wrapping; the next would wrap to 0 and is held at
  // kMax instead.
  EXPECT_EQ(saturating_add(kMax - 2, 2), kMax);
  EXPECT_EQ(saturating_add(kMax - 2, 3), kMax);
  EXPECT_EQ(saturating_add(2, 3), 5u);
}

}  // namespace
}  // namespace norvex::core
