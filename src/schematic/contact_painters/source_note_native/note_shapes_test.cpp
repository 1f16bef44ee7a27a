#include "schematic/contact_painters/source_note_native/note_shapes.hpp"

#include <gtest/gtest.h>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::render_outcome;

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }

TEST(NoteColors, BlendMixAndTint) {
  EXPECT_EQ(blend_native_color(rgb(12, 11, 10), 0, 0.2), rgb(2, 2, 2));
  EXPECT_EQ(blend_native_color(rgb(12, 0, 0), 255, 0.8), rgb(206, 204, 204));
  EXPECT_EQ(mix_native_colors(rgb(0, 0, 0), rgb(255, 0, 0), 75), rgb(191, 0, 0));
  EXPECT_EQ(mix_native_colors(rgb(255, 10, 0), rgb(0, 10, 0), 85), rgb(39, 10, 0));
  EXPECT_EQ(note_translucent_color_text(0xFFFFFF), "#ffffff7d");
  EXPECT_EQ(note_translucent_color_text(rgb(1, 2, 3)), "#0102037d");
}

TEST(NoteRectangle, CollapsesToASquareAtItsTopLeft) {
  auto parse = [](const std::string& fields) {
    auto parsed = sch::parse_schematic_record(sch::testing::record("|RECORD=209" + fields));
    EXPECT_TRUE(parsed.has_value()) << fields;
    return *parsed->get_if<sch::SchRecordVariant::Note>();
  };
  EXPECT_EQ(*note_rectangle(parse("|Location.X=10|Location.Y=50|Corner.X=40|Corner.Y=20")),
            (NoteRectangle{1000000, 2000000, 4000000, 5000000}));
  // The corner above and left of the location: the square still hangs from (min x, max y).
  EXPECT_EQ(*note_rectangle(parse("|Location.X=40|Location.Y=20|Corner.X=10|Corner.Y=50|Collapsed=T")),
            (NoteRectangle{1000000, 4000000, 2000000, 5000000}));
}

TEST(NotePolygon, PushesTheClosedFigureFilledThenOutlined) {
  auto page = testing::TestPage::make({});
  PaintSink sink = painter_testing::painter_sink();
  const std::array<NativeIntPoint, 5> square = {
      NativeIntPoint{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}, {0, 0}};
  ASSERT_EQ(render_outcome(emit_note_polygon(0, page->view, square, 0, {"#ffffff7d", "#000000ff"}, sink)), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  const auto& fill = std::get<paint_ir::DrawPolygons>(drawn[0].kind);
  const auto& outline = std::get<paint_ir::DrawPolygons>(drawn[1].kind);
  EXPECT_EQ(fill.figures_mil.at(0).size(), 4u);  // the repeated first point is dropped
  EXPECT_TRUE(std::holds_alternative<paint_ir::PolygonFill>(fill.paint));
  EXPECT_TRUE(std::holds_alternative<paint_ir::StrokePaint>(outline.paint));
  const std::array<NativeIntPoint, 2> line = {NativeIntPoint{0, 0}, {1, 1}};
  EXPECT_EQ(render_outcome(emit_note_polygon(0, page->view, line, 0, {"#ffffff7d", "#000000ff"}, sink)),
            "geometry native Note polygon canonicalization failed");
  EXPECT_EQ(render_outcome(emit_note_polygon(0, page->view, square, -1, {"#ffffff7d", "#000000ff"}, sink)),
            "geometry native pen width is negative");
  EXPECT_EQ(drawn_commands(sink).size(), 2u);
}

}  // namespace
}  // namespace norvex::schematic
