#include "schematic/painters/source_harness_import/harness_outline_pen.hpp"

#include <gtest/gtest.h>

#include "schematic/painters/source_nontext_native/native_emitters.hpp"

namespace norvex::schematic {
namespace {

// The connector's class through the frame, solid; a class above 3 draws as 3, and a frame the
// widths cannot be drawn in refuses with the connector's slot.
TEST(HarnessOutlinePen, IsTheSolidClassStrokeCappedAtClassThree) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  const auto one = harness_outline_pen(4, frame, "#ff0000ff", 1);
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->color, "#ff0000ff");
  EXPECT_EQ(one->transformed_width_mil, 10.000000252621255);
  EXPECT_EQ(one->dash_style, paint_ir::DashStyle::Solid);
  EXPECT_EQ(one->miter_limit, 1000.0);
  const auto above = harness_outline_pen(4, frame, "#ff0000ff", 7);
  ASSERT_TRUE(above.has_value());
  EXPECT_EQ(*above, *class_pen_stroke(4, frame, "#ff0000ff", 3, 0));
  EXPECT_EQ(above->transformed_width_mil, 50.00000126310627);
  NativeShapeFrame turned = frame;
  turned.xy = 1;
  turned.yx = -1;
  const auto refused = harness_outline_pen(4, turned, "#ff0000ff", 1);
  ASSERT_FALSE(refused.has_value());
  const auto* appearance = std::get_if<SourceRenderError::UnsupportedAppearance>(&refused.error().kind);
  ASSERT_NE(appearance, nullptr);
  EXPECT_EQ(appearance->slot, 4u);
  EXPECT_EQ(appearance->reason, "unsupported_native_shape_frame");
}

}  // namespace
}  // namespace norvex::schematic
