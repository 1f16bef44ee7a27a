/*
 * Pins the numbers and the refusals of the native shape frame: its standard constants, point
 * mapping, pen widths and rounded rectangles. Constants and mapped points are compared exactly, so
 * a change in where single precision enters shows in the last digits. Two helpers turn a failure
 * into one text, which lets a test check its kind, slot and reason in a single comparison. The
 * tests share no state; those that need another frame change a copy of the standard one.
 */
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace norvex::schematic {
namespace {

std::string frame_failure(const SourceRenderError& error) {
  // Only an appearance failure carries a slot into the text; a geometry failure gives just its
  // reason.
  if (const auto* a = std::get_if<SourceRenderError::UnsupportedAppearance>(&error.kind)) {
    return "appearance " + std::to_string(a->slot) + " " + std::string(a->reason);
  }
  if (const auto* g = std::get_if<SourceRenderError::InvalidGeometry>(&error.kind)) return "geometry " + std::string(g->reason);
  return "other";
}
template <class T>
std::string frame_outcome(const SourceRenderResult<T>& result) {
  return result ? "" : frame_failure(result.error());
}

TEST(NativeShapeFrame, StandardFrameHasTheSinglePrecisionScale) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  EXPECT_EQ(frame.xx, 0.0006399999838322401);
  EXPECT_EQ(frame.yy, -0.0006399999838322401);
  EXPECT_EQ(frame.ty, 63999.99838322401);
  // The divisor is 10000 times xx and ty is 1e8 times xx, so both carry the same rounding of
  // 0.00064 to single precision.
  EXPECT_EQ(frame.divisor, 6.399999838322401);
  EXPECT_EQ(frame.y_origin, 10000.0);
  EXPECT_TRUE(frame.flip_y);
  EXPECT_TRUE(frame.supports_widths());
}

TEST(NativeShapeFrame, PointsMapThroughTheSinglePrecisionDeviceStage) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  const auto device = frame.map_point(0, 100000, 200000);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->x, 64.0f);
  // The flip gives about 63871.9984, and the nearest single-precision value is 63872.
  EXPECT_EQ(device->y, 63872.0f);
  const MilPoint mil = frame.device_to_mil(*device);
  EXPECT_EQ(mil.x, 10.000000252621255);
  EXPECT_EQ(mil.y, 19.999747883986856);
  const MilPoint origin = *frame.map_point_mil(0, 0, 0);
  EXPECT_EQ(origin.x, 0.0);
  // At native 0 the device y rounds up to 64000, and 64000 / 6.399999838322401 is slightly more
  // than 10000, so the result falls just below 0 mil.
  EXPECT_EQ(origin.y, -0.00025262125564040616);
  // Native y 1e8 is device y 0, whatever xy, yy and ty say under the flip.
  NativeShapeFrame odd = frame;
  odd.xy = 5;
  odd.yy = 7;
  odd.ty = 9;
  EXPECT_EQ(odd.map_point_mil(0, 0, 1e8)->y, 10000.0);
}

TEST(NativeShapeFrame, PointFailuresTellInputFromDerivedValues) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  EXPECT_EQ(frame_outcome(frame.map_point(3, std::nan(""), 0)), "geometry nonfinite native point input");
  EXPECT_EQ(frame_outcome(frame.map_point(3, 0, std::numeric_limits<double>::infinity())),
            "geometry nonfinite native point input");
  // 1e300 is finite and passes the input test, but its scaled value of about 6.4e296 does not fit
  // single precision.
  EXPECT_EQ(frame_outcome(frame.map_point(3, 1e300, 0)), "appearance 3 nonfinite_derived_value");
  // Without the tests the overflow passes on.
  EXPECT_TRUE(std::isinf(frame.map_point_unchecked(1e300, 0).x));
}

TEST(NativeShapeFrame, PenWidthsRealizeAtLeastOneDevicePixel) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  const auto zero = frame.map_pen_width(0, 0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->transformed_width_mil, 0.0);
  // One device pixel is 1 / 6.399999838322401 mil; the transformed width stays 0 beside it.
  EXPECT_EQ(zero->realized_width_mil, 0.15625000394720712);
  const auto wide = frame.map_pen_width(0, 100000);
  EXPECT_EQ(wide->transformed_width_mil, 10.000000252621255);
  EXPECT_EQ(wide->realized_width_mil, 10.000000252621255);

  NativeShapeFrame sheared = frame;
  // Even a shear this small rules out pen widths, while points still map through the same frame.
  sheared.xy = 1e-300;
  EXPECT_EQ(frame_outcome(sheared.map_pen_width(4, 0)), "appearance 4 unsupported_native_shape_frame");
  EXPECT_TRUE(sheared.map_point(4, 1, 1));
  // The negative width is told before the frame is looked at.
  EXPECT_EQ(frame_outcome(sheared.map_pen_width(4, -1)), "geometry native pen width is negative");
  EXPECT_EQ(frame_outcome(frame.map_pen_width(4, std::numeric_limits<std::int64_t>::max())), "");
  NativeShapeFrame tiny = frame;
  tiny.divisor = 0;
  EXPECT_EQ(frame_outcome(tiny.map_pen_width(4, 1)), "appearance 4 nonfinite_derived_value");
}

TEST(NativeShapeFrame, RoundedRectanglesTakeAbsoluteSizesAndCappedRadii) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  // The sizes are half extents about the centre: 100 mil plus or minus 30 gives 70 to 130. The x
  // radius of 500000 is capped at the half width 300000, and signs are dropped, so both calls
  // describe one figure.
  const auto a = frame.map_rounded_rect(0, 1000000, 2000000, -300000, 200000, 500000, -100000);
  const auto b = frame.map_rounded_rect(0, 1000000, 2000000, 300000, 200000, 300000, 100000);
  ASSERT_TRUE(a);
  EXPECT_EQ(*a, *b);
  EXPECT_LE(a->min_x, a->max_x);
  EXPECT_LE(a->min_y, a->max_y);
  EXPECT_NEAR(a->min_x, 70, 1e-3);
  EXPECT_NEAR(a->max_x, 130, 1e-3);
  EXPECT_NEAR(a->min_y, 180, 1e-2);
  EXPECT_NEAR(a->max_y, 220, 1e-2);
  EXPECT_NEAR(a->radius_x, 30, 1e-4);
  EXPECT_NEAR(a->radius_y, 10, 1e-4);

  EXPECT_EQ(frame_outcome(frame.map_rounded_rect(2, 0, 0, 1, 1, std::nan(""), 0)),
            "geometry native shape input is nonfinite");
  EXPECT_EQ(frame_outcome(frame.map_rounded_rect(2, 1e300, 0, 1, 1, 0, 0)), "appearance 2 nonfinite_derived_value");
  NativeShapeFrame rotated = frame;
  rotated.yx = 0.5;
  EXPECT_EQ(frame_outcome(rotated.map_rounded_rect(2, 0, 0, 1, 1, 0, 0)), "appearance 2 unsupported_native_shape_frame");
}

}  // namespace
}  // namespace norvex::schematic
