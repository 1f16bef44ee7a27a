/*
 * Holds the written JSON of single drawing commands to its exact bytes. Commands are built by
 * hand, serialized into a byte-limited buffer and compared with literal text, so a renamed, moved
 * or dropped member fails here. A second test derives its byte limits from the length of a command
 * already written and checks both sides of that boundary.
 */
#include "prepared_graphics/paint_command.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace norvex::prepared_graphics::paint_rows {
namespace {

using design::LimitedJsonBuffer;

// The limit of 1 << 20 bytes is far above these commands, so a refusal here means a failure other
// than size; its text is then printed.
std::string written(const PaintCommand& command) {
  LimitedJsonBuffer buffer(1 << 20);
  EXPECT_TRUE(serialize_limited(command, buffer)) << buffer.failure();
  return std::string(buffer.bytes());
}

// Only the colour is set; the other members keep their defaults.
Stroke thin_stroke() {
  Stroke stroke;
  stroke.color = "#000000";
  return stroke;
}

TEST(PaintCommandJson, EveryKindWritesItsMembersInOrderWithNullForAbsentValues) {
  EXPECT_EQ(written({PopClip{}, {}}), R"({"kind":"pop_clip","extensions":{}})");
  EXPECT_EQ(written({PushTransform{{1, 0, 0, 1, 2.5, -3}}, {}}),
            R"({"kind":"push_transform","transform":[1.0,0.0,0.0,1.0,2.5,-3.0],"extensions":{}})");

  // The two trailing nullopt values are the bounds and the source, and both must still appear in
  // the text as null.
  BeginGroup group{"g1", "Sheet", GroupRole::DocumentItems, PaintPass::TransparentBack, std::nullopt, std::nullopt};
  // The entries are given zeta first and expected alpha first: extensions are written by key,
  // whatever order they came in.
  const PaintExtensions extensions = PaintExtensions::from_entries(
      {{"zeta", core::JsonValue::boolean(true)}, {"alpha", core::JsonValue::string("a")}});
  EXPECT_EQ(written({group, extensions}),
            R"({"kind":"begin_group","occurrence_id":"g1","name":"Sheet","role":"document_items",)"
            R"("paint_pass":"transparent_back","bounds_mil":null,"source":null,"extensions":{"alpha":"a","zeta":true}})");

  DrawEllipse ellipse{{10, 20}, 4, 2, FillPaint{SolidBrush{"#ff0000", {}}}, std::nullopt};
  EXPECT_EQ(written({ellipse, {}}),
            R"({"kind":"draw_ellipse","center_mil":[10.0,20.0],"width_mil":4.0,"height_mil":2.0,)"
            R"("paint":{"kind":"fill","brush":{"kind":"solid","color":"#ff0000","extensions":{}}},"source":null,)"
            R"("extensions":{}})");

  // A point is written with as many numbers as it holds, three in the first and two in the second,
  // and infinity becomes null because JSON has no form for it.
  DrawPolygons polygons{{{{0, 0, 7}, {1, std::numeric_limits<double>::infinity()}}},
                        PolygonFill{SolidBrush{"#00ff00", {}}, FillRule::Winding},
                        std::nullopt};
  EXPECT_EQ(written({polygons, {}}),
            R"({"kind":"draw_polygons","figures_mil":[[[0.0,0.0,7.0],[1.0,null]]],)"
            R"("paint":{"kind":"fill","brush":{"kind":"solid","color":"#00ff00","extensions":{}},)"
            R"("fill_rule":"winding"},"source":null,"extensions":{}})");

  // Only the stretch from the radii to the start of the stroke is checked, so the two different
  // radii show that x and y are not exchanged.
  DrawRoundedRectangle rectangle{{0, 0, 10, 5}, 1, 2, StrokePaint{thin_stroke()}, std::nullopt};
  const std::string rounded = written({rectangle, {}});
  EXPECT_NE(rounded.find(R"("radius_x_mil":1.0,"radius_y_mil":2.0,"paint":{"kind":"stroke","stroke":{"color")"),
            std::string::npos)
      << rounded;

  DrawText text;
  text.anchor_mil = {1, 2};
  text.text = "R1";
  text.font.family = "Sans";
  text.font.size_mil = 10;
  text.brush = SolidBrush{"#000000", {}};
  EXPECT_EQ(written({text, {}}),
            R"({"kind":"draw_text","anchor_mil":[1.0,2.0],"text":"R1","font":{"family":"Sans","localized_family":null,)"
            R"("size_mil":10.0,"rotation_degree":0.0,"line_space_ratio":0.0,"bold":false,"italic":false,)"
            R"("underline":false,"strikeout":false,"fixed_device_size_px":null,"extensions":{}},)"
            R"("brush":{"kind":"solid","color":"#000000","extensions":{}},"source":null,"extensions":{}})");

  EXPECT_EQ(written({DrawImage{{0, 0, 1, 1}, {0, 0, 8, 8}, 0.5, "img", std::nullopt}, {}}),
            R"({"kind":"draw_image","destination_mil":[0.0,0.0,1.0,1.0],"source_pixel":[0.0,0.0,8.0,8.0],)"
            R"("opacity":0.5,"resource_id":"img","source":null,"extensions":{}})");
}

TEST(PaintCommandJson, ALimitReachedInsideACommandStopsTheWriting) {
  const PaintCommand command{DrawLines{{{0, 0}, {10, 0}}, thin_stroke(), std::nullopt}, {}};
  // The unrestricted text supplies its own limit: a text of n bytes must fit a limit of n and be
  // refused at n - 1.
  const std::string whole = written(command);
  LimitedJsonBuffer exact(whole.size());
  EXPECT_TRUE(serialize_limited(command, exact));
  LimitedJsonBuffer short_by_one(whole.size() - 1);
  EXPECT_FALSE(serialize_limited(command, short_by_one));
  EXPECT_TRUE(short_by_one.exceeded());
  EXPECT_EQ(short_by_one.failure(), "JSON byte limit exceeded");
  // A refused write leaves what came before it in the buffer, so the remainder must be a prefix of
  // the whole text and never altered bytes.
  EXPECT_TRUE(whole.starts_with(short_by_one.bytes()));
}

}  // namespace
}  // namespace norvex::prepared_graphics::paint_rows
