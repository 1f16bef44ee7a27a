/*
 * Paints one open mask and checks its four commands in order, then asks for the indicator box
 * directly. Figures are read back from the sink in mils and turned into native units for
 * comparison.
 */
#include "schematic/painters/source_compile_mask_native/compile_mask.hpp"

#include <gtest/gtest.h>

#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;

// Reads the first figure, at 10000 native units to the mil; a command that is not a DrawPolygons
// throws.
std::vector<std::pair<double, double>> units(const paint_ir::PaintCommand& c) {
  std::vector<std::pair<double, double>> out;
  for (const auto& p : std::get<paint_ir::DrawPolygons>(c.kind).figures_mil.at(0)) out.push_back({p[0] * 10000, p[1] * 10000});
  return out;
}

TEST(CompileMask, OutlinesBeforeFillsAndTheIndicatorInTheCorner) {
  testing::TextPage text;
  // A stored 50 becomes 5000000 native units, which leaves room for the indicator.
  const Slot open = text.add("|RECORD=211|Location.X=0|Location.Y=0|Corner.X=50|Corner.Y=50");
  ASSERT_EQ(text.paint(open, [&] { return paint_compile_mask(open, text.page->view, text.sink, {0x0000FF, 0x00FF00, 255}); }),
            "");
  const auto drawn = drawn_commands(text.sink);
  ASSERT_EQ(drawn.size(), 4u);
  const auto paint = [&](std::size_t i) { return std::get<paint_ir::DrawPolygons>(drawn[i].kind).paint; };
  EXPECT_TRUE(std::holds_alternative<paint_ir::StrokePaint>(paint(0)));
  EXPECT_EQ(std::get<paint_ir::PolygonFill>(paint(1)).brush, solid_brush("#00ff007d"));
  EXPECT_TRUE(std::holds_alternative<paint_ir::StrokePaint>(paint(2)));
  EXPECT_TRUE(std::holds_alternative<paint_ir::PolygonFill>(paint(3)));
  // From left 100000 and bottom 4100000: the base is 800000 wide and the tip lies at 4100000 +
  // 700000. The tolerance of 30 units covers the trip through mils and back.
  const std::vector<std::pair<double, double>> triangle = {{100000, 4100000}, {900000, 4100000}, {500000, 4800000}};
  const auto got = units(drawn[2]);
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i].first, triangle[i].first, 30);
    EXPECT_NEAR(got[i].second, triangle[i].second, 30);
  }
  // 500000 less 900000 would put the bottom at -400000, outside the mask.
  EXPECT_FALSE(compile_mask_indicator_box(0, 0, 500000, 500000).has_value());
  EXPECT_EQ(compile_mask_indicator_box(0, 0, 5000000, 5000000), (MaskIndicatorBox{100000, 4100000, 800000, 800000}));
}

}  // namespace
}  // namespace norvex::schematic
