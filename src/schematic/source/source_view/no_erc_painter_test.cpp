/*
 * Paints a marker on a small test page and reads the resulting commands back from the sink. The
 * fixture keeps the marker in slot 1 and opens a root group before each test, so the painter's own
 * commands start at index 1. The paint helper writes the symbol and orientation into the record
 * and then calls the painter. Together the tests cover the five symbols, the grey of an inactive
 * marker and the refusals.
 */
#include "schematic/source/source_view/no_erc_painter.hpp"

#include <gtest/gtest.h>

#include "schematic/source/source_view/source_view_test_support.hpp"
#include "sch/primitives/no_erc_record.hpp"

namespace norvex::schematic {
namespace {

using testing::refusal_reason;

class NoErcMarker : public ::testing::Test {
 protected:
  void SetUp() override {
    marker().is_active.value = true;
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  }
  // Looks the record up anew on each call, so no reference is kept across a rebuild of the page.
  sch::NoErcRecord& marker() { return *page->owned[1]->get_if<sch::SchRecordVariant::NoErc>(); }
  SourceRenderResult<void> paint(std::int64_t symbol, std::uint8_t orientation = 0, std::uint32_t color = 0xFF) {
    marker().symbol.value = symbol;
    marker().orientation.value = orientation;
    return paint_no_erc(1, page->view, sink, color);
  }
  // The commands after the root group.
  const paint_ir::PaintCommand& drawn(std::size_t i) const { return sink.commands()[i + 1]; }
  // Relies on the root group being there: on an empty sink the unsigned subtraction would wrap to
  // a huge count.
  std::size_t drawn_count() const { return sink.commands().size() - 1; }
  // Expected points go through the standard frame's own mapping, so they can be compared exactly
  // with the painted ones.
  static paint_ir::NumberList mil(std::int32_t x, std::int32_t y) {
    const MilPoint p = NativeShapeFrame::standard().map_point_mil_unchecked(x, y);
    return {p.x, p.y};
  }

  std::unique_ptr<testing::TestPage> page = testing::TestPage::make({sch::SchRecordVariant::NoErc});
  PaintSink sink = testing::test_sink();
};

TEST_F(NoErcMarker, CrossWidthsAndColours) {
  ASSERT_TRUE(paint(0));
  ASSERT_EQ(drawn_count(), 2U);
  const auto& first = std::get<paint_ir::DrawLines>(drawn(0).kind);
  // The colour keeps red in its low byte, so the default 0xFF comes out as opaque red.
  EXPECT_EQ(first.stroke.color, "#ff0000ff");
  EXPECT_EQ(first.stroke.transformed_width_mil, 0.10000000029103831);
  // A pen of 1000 units maps to about 0.1 mil but is realized wider, at 0.15625; the 5 mil pens
  // below keep their mapped width.
  EXPECT_EQ(first.stroke.realized_width_mil, 0.15625000394720712);
  EXPECT_EQ(first.points_mil, (paint_ir::PointList{mil(-400000, -400000), mil(400000, 400000)}));
  EXPECT_EQ(std::get<paint_ir::DrawLines>(drawn(1).kind).points_mil,
            (paint_ir::PointList{mil(-400000, 400000), mil(400000, -400000)}));
  for (const std::int64_t symbol : {1, 2}) {
    page->rebuild();
    sink = testing::test_sink();
    // The fresh sink needs its own root group, since drawn() skips the first command.
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
    ASSERT_TRUE(paint(symbol));
    const auto& line = std::get<paint_ir::DrawLines>(drawn(0).kind);
    EXPECT_EQ(line.stroke.transformed_width_mil, 5.000000126310628);
    EXPECT_EQ(line.stroke.realized_width_mil, 5.000000126310628);
    // Both symbols use the same pen and differ only in reach, 400000 units against 200000.
    EXPECT_EQ(line.points_mil[1], symbol == 1 ? mil(400000, 400000) : mil(200000, 200000));
  }
  marker().is_active.value = false;
  // Green is passed in and grey comes out, so the inactive state overrides the caller's colour.
  ASSERT_TRUE(paint(0, 0, 0x00FF00));
  EXPECT_EQ(std::get<paint_ir::DrawLines>(sink.commands().back().kind).stroke.color, "#808080ff");
}

TEST_F(NoErcMarker, CheckBoxAtOrientationZero) {
  ASSERT_TRUE(paint(3));
  ASSERT_EQ(drawn_count(), 3U);
  const auto& stem = std::get<paint_ir::DrawLines>(drawn(0).kind);
  EXPECT_EQ(stem.stroke.transformed_width_mil, 0.9999999656574792);
  EXPECT_EQ(stem.points_mil, (paint_ir::PointList{mil(0, 0), mil(200000, 200000)}));
  const auto& box = std::get<paint_ir::DrawRoundedRectangle>(drawn(1).kind);
  // The box runs from 200000 to 600000 fine units, which is 20 to 60 mils. It is painted from a
  // centre and half sizes, so the edges are compared with a tolerance.
  EXPECT_NEAR(box.rect_mil[0], 20, 1e-3);
  EXPECT_NEAR(box.rect_mil[3], 60, 1e-3);
  const auto& check = std::get<paint_ir::DrawLines>(drawn(2).kind);
  EXPECT_EQ(check.points_mil,
            (paint_ir::PointList{mil(250000, 433334), mil(350000, 333334), mil(550000, 533334)}));
}

TEST_F(NoErcMarker, TriangleFillThenOutline) {
  ASSERT_TRUE(paint(4, 1));
  ASSERT_EQ(drawn_count(), 2U);
  const auto& fill = std::get<paint_ir::DrawPolygons>(drawn(0).kind);
  const auto& outline = std::get<paint_ir::DrawPolygons>(drawn(1).kind);
  EXPECT_TRUE(std::holds_alternative<paint_ir::PolygonFill>(fill.paint));
  const auto& stroke = std::get<paint_ir::StrokePaint>(outline.paint).stroke;
  EXPECT_EQ(stroke.transformed_width_mil, 0);
  // A pen of width 0 keeps a mapped width of 0 yet is realized at 0.15625 mil, so the outline
  // stays visible.
  EXPECT_EQ(stroke.realized_width_mil, 0.15625000394720712);
  EXPECT_EQ(fill.figures_mil, outline.figures_mil);
  EXPECT_EQ(fill.figures_mil[0], (paint_ir::PointList{mil(0, 0), mil(266666, 461879), mil(-266666, 461879)}));
}

TEST_F(NoErcMarker, Refusals) {
  NativeShapeFrame upright = NativeShapeFrame::standard();
  // Flipping the sign of yy turns the frame's vertical direction, which is refused before any
  // command is emitted.
  upright.yy = -upright.yy;
  page->view.frame = upright;
  EXPECT_EQ(refusal_reason(paint(0).error()), "unsupported_native_shape_frame");
  EXPECT_TRUE(drawn_count() == 0);
  page->rebuild();
  // After the rebuild the view is admitted again, so this refusal concerns the record: slot 0
  // holds something other than a marker.
  EXPECT_EQ(refusal_reason(paint_no_erc(0, page->view, sink, 0).error()), "NoERC source kind differs");
  SourceView broken = page->view;
  // Cuts one table of the view to a single entry, too short for a page that has a slot 1, so
  // admission itself refuses.
  broken.table_a = broken.table_a.first(1);
  EXPECT_EQ(refusal_reason(paint_no_erc(1, broken, sink, 0).error()), "view admission length or root differs");
}

}  // namespace
}  // namespace norvex::schematic
