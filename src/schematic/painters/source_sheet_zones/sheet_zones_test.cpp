/*
 * Checks which grid lines fall inside a clip box and how zone labels are ordered. GridRun draws
 * one family of lines into its own sink and reads the positions back. The zone test draws letters
 * and then numbers into one shared sink, so its second pass has to filter out the first.
 */
#include "schematic/painters/source_sheet_zones/sheet_zones.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <vector>

#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::render_outcome;

struct GridRun {
  PaintSink sink = painter_testing::painter_sink();
  paint_ir::Stroke stroke = native_line_stroke("#000000ff", 0, 0);
  std::string draw(const NativeGridSpec& spec) {
    // The cost is computed for the sink's current group source, the one the lines are then drawn
    // under.
    const PaintCost cost = *draw_lines_cost(2, *stroke_cost(stroke), sink.current_group_source(), {});
    return render_outcome(emit_native_grid_lines(0, spec, stroke, cost, 1.0, 0.0, sink));
  }
  // Device positions of the lines, back from mil (divisor 1, origin 0).
  std::vector<double> positions(bool vertical) const {
    std::vector<double> out;
    for (const auto& c : drawn_commands(sink)) {
      const auto& p = std::get<paint_ir::DrawLines>(c.kind).points_mil;
      // Mil y runs opposite to device y, hence the minus for horizontal lines.
      out.push_back(vertical ? p[0][0] : -p[0][1]);
    }
    return out;
  }
};

TEST(GridLines, NearEdgeDrawnFarEdgeNot) {
  GridRun vertical;
  ASSERT_EQ(vertical.draw({{0, 0, 100, 100}, {0, 0, 30, 50}, 10, 0, true}), "");
  EXPECT_EQ(vertical.positions(true), (std::vector<double>{0, 10, 20}));
  GridRun horizontal;
  // Counting goes from the origin box's max y of 100 toward smaller y: 100 is past the clip's 95,
  // and 60 is its far edge and is left out.
  ASSERT_EQ(horizontal.draw({{0, 0, 100, 100}, {0, 60, 50, 95}, 10, 0, false}), "");
  EXPECT_EQ(horizontal.positions(false), (std::vector<double>{90, 80, 70}));
  GridRun narrow;
  // No multiple of 10 lies between 1 and 9.
  ASSERT_EQ(narrow.draw({{0, 0, 100, 100}, {1, 0, 9, 50}, 10, 0, true}), "");
  EXPECT_TRUE(drawn_commands(narrow.sink).empty());
  GridRun stuck;
  // Near 3e7 neighbouring floats are 2 apart, so adding 1 rounds back to the same value. A
  // position advanced by that step would not move, and a refusal is expected.
  EXPECT_EQ(stuck.draw({{3e7F, 0, 4e7F, 1}, {3e7F, 0, 4e7F, 1}, 1, 0, true}), "appearance 0 unsupported_native_grid_progress");
}

TEST(ReferenceZones, ColumnsNumberedRowsLetteredFromTheCountingStart) {
  testing::TextPage text;
  const FontIdentityId font = *text.registry->realize_font(0, 0);
  source_document::SheetGeometry sheet;
  sheet.outer = {0, 0, 40000000, 40000000};
  sheet.inner = {2000000, 2000000, 38000000, 38000000};
  ZoneStyle style;
  style.stroke = native_line_stroke("#000000ff", 0, 0);
  style.line_cost = *draw_lines_cost(2, *stroke_cost(style.stroke), std::nullopt, {});
  style.font = font;
  // Drawn at the root, whose source (none) the line cost was computed for.
  ASSERT_EQ(render_outcome(paint_zone_letters(0, 4, sheet, style, text.page->view, *text.registry, text.sink)), "");
  std::vector<std::string> labels;
  std::vector<double> heights;
  for (const auto& c : drawn_commands(text.sink)) {
    if (const auto* t = std::get_if<paint_ir::DrawText>(&c.kind)) {
      labels.push_back(t->text);
      heights.push_back(t->anchor_mil[1]);
    }
  }
  // Two labels per row, bottom row first: D, C, B, A upward.
  EXPECT_EQ(labels, (std::vector<std::string>{"D", "D", "C", "C", "B", "B", "A", "A"}));
  EXPECT_LT(heights[0], heights[2]);
  // Eight labels and eight other commands for the four rows.
  EXPECT_EQ(drawn_commands(text.sink).size(), 16u);
  style.reversed = true;
  ASSERT_EQ(render_outcome(paint_zone_numbers(0, 10, sheet, style, text.page->view, *text.registry, text.sink)), "");
  std::vector<std::string> numbers;
  for (const auto& c : drawn_commands(text.sink)) {
    // The sink still holds the eight letters, so labels are picked by a leading digit: ten columns
    // with two labels each make 20.
    if (const auto* t = std::get_if<paint_ir::DrawText>(&c.kind); t != nullptr && std::isdigit(t->text[0])) {
      numbers.push_back(t->text);
    }
  }
  ASSERT_EQ(numbers.size(), 20u);
  EXPECT_EQ(numbers.front(), "1");
  EXPECT_EQ(numbers.back(), "10");
}

}  // namespace
}  // namespace norvex::schematic
