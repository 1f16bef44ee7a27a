/*
 * Checks the marker drawn at a hotspot: its fill colour, the squares placed around a device point,
 * and the refusals for a frame, link slot or document root it cannot use. The placement test opens
 * the root group, the root source group and a source group on one sink before it emits, then reads
 * back the commands that were added.
 */
#include "schematic/source/source_parameter_context/hotspot_marker.hpp"

#include <gtest/gtest.h>

#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic::source_parameter_context {
namespace {

using schematic::testing::TestPage;

TEST(HotspotMarker, ColourKeepsThreeQuartersOfTheSheet) {
  // White gives e8 (232) in red and black gives 2a (42), so the sheet's range of 255 shrinks to
  // 190, about three quarters, on top of a fixed part.
  EXPECT_EQ(hotspot_marker_color(16777215), "#e8f1fbff");
  EXPECT_EQ(hotspot_marker_color(0), "#2a333cff");
  EXPECT_EQ(hotspot_marker_color(0x0000FF), "#e8333cff");  // red in the low byte
}

TEST(HotspotMarker, FourSquaresAroundTheDevicePoint) {
  auto page = TestPage::make({sch::SchRecordVariant::Wire});
  PaintSink sink = schematic::testing::test_sink();
  ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  ASSERT_TRUE(open_root_source_group(page->view, sink));
  ASSERT_TRUE(begin_source_group(1, page->view.source_links, 2, sink));
  // Counted once the groups are open, so the difference below is the marker's own commands.
  const std::size_t before = sink.commands().size();
  // Native (0, 1e8) is device (0, 0) in the sheet frame.
  const auto pushed = emit_hotspot_marker(1, NativeIntPoint{0, 100000000}, page->view, sink);
  ASSERT_TRUE(pushed.has_value()) << pushed.error().structured();
  ASSERT_EQ(sink.commands().size(), before + 4);
  const auto& f = page->view.frame;
  const auto& first = std::get<paint_ir::DrawRoundedRectangle>(sink.commands()[before].kind);
  // Device -3 to -1 on both axes. Device y is subtracted from y_origin, so the y pair is swapped:
  // -1 comes before -3.
  EXPECT_EQ(first.rect_mil, (paint_ir::NumberList{-3.0 / f.divisor, f.y_origin - -1.0 / f.divisor, -1.0 / f.divisor,
                                                  f.y_origin - -3.0 / f.divisor}));
  EXPECT_EQ(first.radius_x_mil, 0);
  EXPECT_EQ(first.source, page->view.source_links[1]);
  const auto& third = std::get<paint_ir::DrawRoundedRectangle>(sink.commands()[before + 2].kind);
  EXPECT_EQ(third.rect_mil, (paint_ir::NumberList{1.0 / f.divisor, f.y_origin - 3.0 / f.divisor, 3.0 / f.divisor,
                                                  f.y_origin - 1.0 / f.divisor}));
}

TEST(HotspotMarker, RefusesWhatItCannotPlace) {
  auto page = TestPage::make({sch::SchRecordVariant::Wire});
  PaintSink sink = schematic::testing::test_sink();
  SourceView huge = page->view;
  huge.frame.xx = 1e300;
  const auto nonfinite = emit_hotspot_marker(1, NativeIntPoint{5, 5}, huge, sink);
  ASSERT_FALSE(nonfinite.has_value());
  EXPECT_EQ(schematic::testing::refusal_reason(nonfinite.error()), "nonfinite_derived_value");
  const auto outside = emit_hotspot_marker(9, NativeIntPoint{5, 5}, page->view, sink);
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(schematic::testing::refusal_reason(outside.error()), "source link slot is outside the view");
  SourceView on_wire = page->view;
  on_wire.root = 1;
  EXPECT_EQ(schematic::testing::refusal_reason(emit_hotspot_marker(1, NativeIntPoint{5, 5}, on_wire, sink).error()),
            "parameter document root differs");
  const PaintCost huge_cost{1, 4611686018427387904ULL, 0, 0};
  // 4611686018427387904 is 2^62; four times that is 2^64, one more than 64 bits hold.
  EXPECT_FALSE(quadruple_paint_cost(huge_cost).has_value());
  EXPECT_EQ(quadruple_paint_cost(PaintCost{1, 2, 3, 4}).value(), (PaintCost{4, 8, 12, 16}));
}

}  // namespace
}  // namespace norvex::schematic::source_parameter_context
