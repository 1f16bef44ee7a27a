/*
 * Pins the integer helpers at the edges of their ranges: the operations that report a wrap, the
 * signed ones that clamp, and the running sum that remembers a wrap. Many cases sit one step
 * either side of a limit, so a bound moved by one fails here. One check runs at compile time and
 * keeps the wrap-reporting helpers usable in constant expressions.
 */
#include "core/checked_arithmetic.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace norvex::core {
namespace {

constexpr std::uint64_t kWordMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kSignedMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSignedMin = std::numeric_limits<std::int64_t>::min();

// The result is exact in the type written to, whatever the operands' types: a negative
// operand of a sum held unsigned, or a narrower result, wraps where its value does not fit.
TEST(CheckedArithmetic, SaysWhenTheExactResultDoesNotFitItsTarget) {
  std::uint64_t u = 0;
  EXPECT_FALSE(add_wraps(kWordMax - 1, 1, &u));
  EXPECT_EQ(u, kWordMax);
  EXPECT_TRUE(add_wraps(kWordMax, 1, &u));
  EXPECT_EQ(u, 0u);  // written wrapped
  EXPECT_FALSE(add_wraps(9 + 3, std::uint64_t{7}, &u));
  EXPECT_EQ(u, 19u);
  // The exact sum is -1, which no unsigned target holds, so this counts as a wrap although both
  // operands are tiny.
  EXPECT_TRUE(add_wraps(-1, std::uint64_t{0}, &u));
  EXPECT_FALSE(add_wraps(-1, std::uint64_t{1}, &u));  // exactly 0
  EXPECT_EQ(u, 0u);
  EXPECT_TRUE(sub_wraps(std::uint64_t{2}, std::uint64_t{3}, &u));
  // kWordMax is odd, so half of it doubled is kWordMax - 1 and fits; one more on the left gives
  // exactly 2^64, the first product that does not.
  EXPECT_FALSE(mul_wraps(kWordMax / 2, 2, &u));
  EXPECT_TRUE(mul_wraps(kWordMax / 2 + 1, 2, &u));

  std::int64_t s = 0;
  EXPECT_FALSE(mul_wraps(std::int64_t{-7}, std::int64_t{100000}, &s));
  EXPECT_EQ(s, -700000);
  // Negating kSignedMin gives 2^63, one past kSignedMax.
  EXPECT_TRUE(mul_wraps(kSignedMin, -1, &s));
  EXPECT_TRUE(sub_wraps(kSignedMin, 1, &s));
  EXPECT_FALSE(sub_wraps(kSignedMax, kSignedMax, &s));
  EXPECT_EQ(s, 0);

  std::int32_t narrow = 0;
  EXPECT_TRUE(add_wraps(std::int64_t{2147483647}, 1, &narrow));
  EXPECT_FALSE(add_wraps(std::int64_t{2147483647}, -1, &narrow));
  EXPECT_EQ(narrow, 2147483646);

  static_assert([] {
    std::uint64_t r = 0;
    return add_wraps(kWordMax, 1, &r) && !mul_wraps(3, 4, &r) && r == 12;
  }());
}

TEST(CheckedArithmetic, ClampsSignedValuesAtTheEndOfTheRangeTheyRunPast) {
  struct Case {
    std::int64_t a, b, sum, difference, product;
  };
  // The sign of the exact result picks the end. -2 - kSignedMax is one below kSignedMin and stays
  // there, while kSignedMin * -1 is positive and goes to kSignedMax. kSignedMax * -1 fits, so it
  // is returned exactly.
  for (const Case& c : std::initializer_list<Case>{
           {2, 3, 5, -1, 6},
           {kSignedMax, 1, kSignedMax, kSignedMax - 1, kSignedMax},
           {kSignedMin, -1, kSignedMin, kSignedMin + 1, kSignedMax},
           {kSignedMin, 1, kSignedMin + 1, kSignedMin, kSignedMin},
           {kSignedMax, -1, kSignedMax - 1, kSignedMax, -kSignedMax},
           {-2, kSignedMax, kSignedMax - 2, kSignedMin, kSignedMin},
           {5, kSignedMin, kSignedMin + 5, kSignedMax, kSignedMin},
       }) {
    EXPECT_EQ(clamped_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(clamped_sub(c.a, c.b), c.difference) << c.a << " - " << c.b;
    EXPECT_EQ(clamped_mul(c.a, c.b), c.product) << c.a << " * " << c.b;
  }
}

TEST(CheckedSum, KeepsItsFirstWrapAndAddsNothingAfterIt) {
  CheckedSum sum(5);
  sum.add(3).add_product(4, 8);
  EXPECT_FALSE(sum.wrapped());
  EXPECT_EQ(sum.value(), 40u);

  CheckedSum product_wraps;
  // The product itself is 2^64, so the wrap is recorded before anything is added to the 1 already
  // held.
  product_wraps.add(1).add_product(kWordMax / 2 + 1, 2);
  EXPECT_TRUE(product_wraps.wrapped());
  product_wraps.add(0);
  EXPECT_TRUE(product_wraps.wrapped());  // a later addition that fits does not clear it

  CheckedSum sum_wraps(kWordMax);
  sum_wraps.add(1);
  EXPECT_TRUE(sum_wraps.wrapped());
  // A wrapped sum has no meaningful value, so the test asks only that it stays unchanged, not that
  // it equals a given number.
  const std::uint64_t kept = sum_wraps.value();
  sum_wraps.add(7).add_product(2, 3);
  EXPECT_EQ(sum_wraps.value(), kept);
}

}  // namespace
}  // namespace norvex::core
