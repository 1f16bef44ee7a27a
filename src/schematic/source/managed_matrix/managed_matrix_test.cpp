/*
 * Pins the exact bits of the directed rounding and the integer points that the matrices yield.
 * Many expected values are floats written out as doubles, so a change to nearest rounding or to
 * the order of operations shows up as a failure. The later tests go through
 * transform_native_point, whose rounding to integers absorbs the tiny errors of the matrix
 * entries.
 */
#include "schematic/source/managed_matrix/managed_matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace norvex::schematic {
namespace {

TEST(DirectedRounding, RoundsTowardNegativeInfinity) {
  // 0.1F is slightly above 0.1, so the product is about 0.3000000045; the nearest float,
  // 0.30000001, lies above it and the one below is expected.
  EXPECT_EQ(static_cast<double>(mul_down(0.1F, 3)), 0.29999998211860657);
  // The product underflows to zero, which is above the exact negative value, so the result is the
  // smallest negative subnormal.
  EXPECT_EQ(static_cast<double>(mul_down(-1e-30F, 1e-30F)), -1.401298464324817e-45);
  EXPECT_EQ(mul_down(1e-30F, 1e-30F), 0.0F);
  // Overflow is asymmetric under downward rounding: the positive side stops at the largest finite
  // float, the negative side reaches -infinity.
  EXPECT_EQ(mul_down(3e38F, 3e38F), std::numeric_limits<float>::max());
  EXPECT_EQ(mul_down(-3e38F, 3e38F), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(add_down(16777216, 1), 16777216);
  // Floats are 2 apart just beyond 2^24. -16777217 is a tie that goes to -16777216, which is above
  // the exact sum and steps down; the positive tie already lands below.
  EXPECT_EQ(add_down(-16777216, -1), -16777218);
  // The double sum rounds away the small part; the two-sum error still steps the result down.
  EXPECT_EQ(add_down(1, -1e-30F), std::nextafter(1.0F, 0.0F));
  EXPECT_EQ(add_down(1, 1e-30F), 1.0F);
  EXPECT_TRUE(std::isnan(add_down(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity())));
  EXPECT_EQ(dot2_down(2, 3, 4, 5), 26);
}

TEST(DirectedRounding, PositiveQuotients) {
  const auto third = div_down_positive(1, 3);
  ASSERT_TRUE(third);
  EXPECT_LT(static_cast<double>(*third), 1.0 / 3);
  EXPECT_EQ(*third, std::nextafter(static_cast<float>(1.0 / 3), 0.0F));
  EXPECT_EQ(div_down_positive(6, 3), 2.0F);
  EXPECT_FALSE(div_down_positive(0, 3));
  EXPECT_FALSE(div_down_positive(1, 0));
  EXPECT_FALSE(div_down_positive(-1, 3));
  EXPECT_FALSE(div_down_positive(std::numeric_limits<float>::denorm_min(), 3));
  EXPECT_FALSE(div_down_positive(1, std::numeric_limits<float>::infinity()));
  EXPECT_FALSE(div_down_positive(std::numeric_limits<float>::min(), 3));  // the quotient is subnormal
}

TEST(ManagedMatrixRotation, QuarterAndEighthTurns) {
  const ManagedMatrix quarter = rotate_matrix(ManagedMatrix{}, 90);
  EXPECT_EQ(static_cast<double>(quarter.a), 7.549789415861596e-08);
  EXPECT_EQ(static_cast<double>(quarter.b), 0.9999999403953552);
  EXPECT_EQ(static_cast<double>(quarter.c), -0.9999999403953552);
  EXPECT_EQ(static_cast<double>(quarter.d), 7.549789415861596e-08);
  EXPECT_EQ(quarter.e, 0);
  EXPECT_EQ(quarter.f, 0);
  // The entries are not exactly 0 and 1: y comes out near 99.999994 and x near 0.0000075, and
  // rounding to integers gives 100 and 0.
  EXPECT_EQ(transform_native_point(quarter, {100, 0}), (NativeIntPoint{0, 100}));
  EXPECT_EQ(transform_native_point(quarter, {0, 100}), (NativeIntPoint{-100, 0}));
  const ManagedMatrix eighth = rotate_matrix(ManagedMatrix{}, 45);
  EXPECT_EQ(static_cast<double>(eighth.a), 0.7071067690849304);
  EXPECT_EQ(static_cast<double>(eighth.d), 0.7071067690849304);
  // The angle is rounded to just under 45 degrees, so the sine ends one float below the cosine.
  EXPECT_EQ(static_cast<double>(eighth.b), 0.7071067094802856);
  EXPECT_EQ(static_cast<double>(eighth.c), -0.7071067094802856);
  EXPECT_EQ(transform_native_point(eighth, {1000, 0}), (NativeIntPoint{707, 707}));
}

TEST(ManagedMatrixPoints, RangeAndFiniteness) {
  ManagedMatrix huge;
  huge.a = 1e10F;
  // Only the coordinate that leaves the range is replaced; y is still computed normally.
  EXPECT_EQ(transform_native_point(huge, {1, 0}), (NativeIntPoint{std::numeric_limits<std::int32_t>::min(), 0}));
  ManagedMatrix infinite;
  infinite.e = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(transform_native_point(infinite, {1, 0}));
  // Integer coordinates enter rounded down: 2^31 - 1 is 2^31 to nearest, but 2^31 - 128 here.
  EXPECT_EQ(transform_native_point(ManagedMatrix{}, {-7, 2147483647}), (NativeIntPoint{-7, 2147483520}));
  ManagedMatrix shifted;
  shifted.f = 2147483648.0F;
  EXPECT_EQ(transform_native_point(shifted, {0, 0}), (NativeIntPoint{0, std::numeric_limits<std::int32_t>::min()}));
}

TEST(ManagedMatrixPlacement, AnchorOffsetAndTurn) {
  const auto placed = placement_matrix({1000, 2000}, 90, MatrixOffset{10, 20});
  ASSERT_TRUE(placed);
  // The quarter turn takes (100, 0) to (0, 100), then anchor plus offset adds (1010, 2020).
  EXPECT_EQ(transform_native_point(*placed, {100, 0}), (NativeIntPoint{1010, 2120}));
  EXPECT_EQ(transform_native_point(*placed, {0, 0}), (NativeIntPoint{1010, 2020}));
  EXPECT_FALSE(placement_matrix({0, 0}, std::nan(""), std::nullopt));
  // 1e39 is finite as a double but not in single precision, so the angle is refused.
  EXPECT_FALSE(placement_matrix({0, 0}, 1e39, std::nullopt));
  EXPECT_FALSE(placement_matrix({0, 0}, 0, MatrixOffset{std::numeric_limits<double>::infinity(), 0}));
  // With this centre the translation part of the matrix is close to (1000, 0): (600, 500) turns to
  // (-500, 600) and is then moved to (500, 600).
  const auto about = rotation_about_point({500, 500}, 90);
  ASSERT_TRUE(about);
  EXPECT_EQ(transform_native_point(*about, {600, 500}), (NativeIntPoint{500, 600}));
  EXPECT_EQ(transform_native_point(*about, {500, 500}), (NativeIntPoint{500, 500}));
  EXPECT_FALSE(rotation_about_point({0, 0}, std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace norvex::schematic
