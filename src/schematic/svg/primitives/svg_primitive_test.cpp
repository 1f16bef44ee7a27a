/*
 * Draws single paint commands to SVG text and compares the result with exact strings, fragments or
 * error texts. A fixture owns a document and the writer state built on it; its draw call passes a
 * command to the primitive writer and returns just what was appended, or the error after an
 * "error: " prefix. The state outlives a draw, so the transform, options, groups, definitions and
 * the numbers in definition ids carry over to later draws of the same test. The expectations
 * therefore depend on the order of the draws, and a test that changes an option or transform
 * affects what follows it.
 */
#include "schematic/svg/primitives/svg_primitive.hpp"

#include <gtest/gtest.h>

#include "schematic/svg/svg_test_support.hpp"

namespace norvex::schematic::svg {
namespace {

using namespace paint_ir;

// The default index 3 is the number seen in errors such as "InvalidPoint(3)". Errors printed
// without a number, such as AllocationLimit and InvalidResource, do not show the index.
struct PrimitiveFixture {
  PaintIrDocument document;
  // Must stay below the document: members are built in declaration order, and this initializer
  // takes the document.
  SvgWriterState state{document, SvgRenderOptions{}, kSvgOutputCeiling};
  // The element as it is appended after `before`.
  std::string draw(PaintCommandKind kind, std::uint64_t index = 3, std::string_view before = "") {
    std::string text(before);
    auto written = write_svg_primitive(state, PaintCommand{std::move(kind), {}}, index, text);
    // On failure the string may already hold part of an element, so it is dropped and the error
    // text is returned instead.
    return written ? text.substr(before.size()) : "error: " + written.error().structured();
  }
};

// Sets the realized width as well as the nominal one, since the realized width is what the
// minimum-width checks read back.
Stroke primitive_stroke(double width = 1) {
  Stroke s = testing::test_stroke("#000000ff", width);
  s.realized_width_mil = width;
  return s;
}

// The stroke the writer draws for `stroke`, as a value of its own.
SvgRenderResult<Stroke> resolve_svg_stroke(const SvgWriterState& state, const Stroke& stroke, std::uint64_t command) {
  // The resolved pointer may point at this local or at the caller's stroke. Returning a copy of
  // the pointee keeps the result valid after the local is gone.
  Stroke widened;
  auto resolved = resolve_svg_stroke_in(state, stroke, command, widened);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return **resolved;
}

DrawText hello(double rotation = 0) {
  DrawText text;
  text.anchor_mil = {100, 200};
  text.text = "Hello";
  text.font.family = "Arial";
  text.font.size_mil = 50;
  text.font.rotation_degree = rotation;
  text.brush = testing::solid("#000000ff");
  return text;
}

TEST(SvgPrimitive, StrokesAreResolvedToTheirMinimumDeviceWidth) {
  PrimitiveFixture f;
  Stroke s = primitive_stroke(2);
  s.minimum_device_width_px = 1;
  // One device pixel at 96 pixels to 1000 mil is 1 / 0.096 = 10.4167 mil, more than the 2 mil
  // asked for, so the stroke is widened.
  EXPECT_EQ(resolve_svg_stroke(f.state, s, 0)->realized_width_mil, 10.416666666666666);
  f.state.transform = {2, 0, 0, 2, 0, 0};
  // A transform that doubles sizes gives 0.192 pixels to the mil, so half the widening, about
  // 5.208 mil, already covers one pixel.
  EXPECT_EQ(resolve_svg_stroke(f.state, s, 0)->realized_width_mil, 1 / 0.192);
  s.minimum_device_width_px.reset();
  // Without a minimum the 2 mil width comes through unchanged.
  EXPECT_EQ(resolve_svg_stroke(f.state, s, 0)->realized_width_mil, 2);

  struct Case {
    std::vector<double> dashes;
    bool passes;
  };
  // The values are taken in pairs and their count must be even. 1,0,0,1 passes because each pair
  // has some length, while 0,0,1,1 holds the same numbers but opens with an empty pair and is
  // refused. Negative zero counts as zero, not as a negative length.
  for (const Case& c : std::initializer_list<Case>{
           {{1, 0, 0, 1}, true}, {{0, 0, 1, 1}, false}, {{1, 2, 3}, false}, {{0, 0}, false}, {{-0.0, 1}, true}}) {
    Stroke d = primitive_stroke();
    d.dash_values = c.dashes;
    EXPECT_EQ(resolve_svg_stroke(f.state, d, 4).has_value(), c.passes) << c.dashes.size();
  }
  // A stroke of zero width is not an error: the line yields no element at all.
  Stroke none = primitive_stroke(0);
  EXPECT_EQ(f.draw(DrawLines{{{0, 0}, {10, 0}}, none, std::nullopt}), "");
}

TEST(SvgPrimitive, LinesArcsAndTheirFailures) {
  PrimitiveFixture f;
  // A single point is an error, while two equal points are a valid line with nothing to draw.
  EXPECT_EQ(f.draw(DrawLines{{{0, 0}}, primitive_stroke(), std::nullopt}), "error: InvalidPoint(3)");
  EXPECT_EQ(f.draw(DrawLines{{{1, 1}, {1, 1}}, primitive_stroke(), std::nullopt}), "");
  // A sweep of zero draws nothing, and one even slightly over a full turn is refused.
  EXPECT_EQ(f.draw(DrawArc{{0, 0}, 10, 10, 0, 0, primitive_stroke(), std::nullopt}), "");
  EXPECT_EQ(f.draw(DrawArc{{0, 0}, 10, 10, 0, 360.0001, primitive_stroke(), std::nullopt}), "error: InvalidGeometry(3)");
  // A full turn looks the same from any start angle and in either direction, so 30 with 360 and 0
  // with -360 give one and the same ellipse. The sizes 10 and 4 are whole axes, hence radii 5 and
  // 2.
  EXPECT_EQ(f.draw(DrawArc{{0, 0}, 10, 4, 30, 360, primitive_stroke(), std::nullopt}),
            f.draw(DrawArc{{0, 0}, 10, 4, 0, -360, primitive_stroke(), std::nullopt}));
  EXPECT_EQ(f.draw(DrawArc{{0, 0}, 10, 4, 0, -360, primitive_stroke(), std::nullopt}),
            "<ellipse cx=\"0\" cy=\"0\" rx=\"5\" ry=\"2\" stroke=\"#000000\" stroke-width=\"1\"/>");
  // A quarter turn from angle 0 runs from (5,0) to (5 cos 90, 5 sin 90). The cosine is not exactly
  // zero in floating point, and the number is written with its full digits, not rounded.
  EXPECT_EQ(f.draw(DrawArc{{0, 0}, 10, 10, 0, 90, primitive_stroke(), std::nullopt}),
            "<path d=\"M 5,0 A 5 5 0 0 1 3.061616997868383e-16,5\" stroke=\"#000000\" stroke-width=\"1\" stroke-linecap=\"round\" "
            "stroke-linejoin=\"round\" stroke-miterlimit=\"1000\"/>");
  // Group commands are not drawing commands and are refused here; the index 9 shows that the error
  // carries the caller's command index.
  EXPECT_EQ(f.draw(PaintCommandKind{BeginGroup{}}, 9), "error: UnsupportedCommand(9)");
  // The flip is written as a transform attribute while the line's coordinates stay as given.
  f.state.transform = {1, 0, 0, -1, 0, 100};
  EXPECT_EQ(f.draw(DrawLines{{{0, 0}, {10, 0}}, primitive_stroke(), std::nullopt}),
            "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"#000000\" stroke-width=\"1\" "
            "transform=\"matrix(1 0 0 -1 0 100)\"/>");
}

TEST(SvgPrimitive, RoundedRectanglesNativeOrExpanded) {
  PrimitiveFixture f;
  const FillPaint black{testing::solid("#000000ff")};
  // One zero radius makes the corners square, so the other radius of 5 is left out too.
  EXPECT_EQ(f.draw(DrawRoundedRectangle{{0, 0, 100, 50}, 5, 0, black, {}}),
            "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#000000\"/>");
  EXPECT_EQ(f.draw(DrawRoundedRectangle{{0, 0, 100, 50}, 5, 5, black, {}}),
            "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" rx=\"5\" ry=\"5\" fill=\"#000000\"/>");
  const StrokePaint wide{primitive_stroke(1)};
  // Radii that do not fit half the width (50 / 2) are drawn as an outline of their own.
  EXPECT_EQ(f.draw(DrawRoundedRectangle{{0, 0, 50, 100}, 25, 5, wide, {}}).substr(0, 5), "<rect");
  EXPECT_EQ(f.draw(DrawRoundedRectangle{{0, 0, 50, 100}, 30, 5, wide, {}}).substr(0, 8), "<path d=");
  Stroke zero_dash = primitive_stroke(1);
  // A dash of zero length is drawn as a dot, so the stroke is expanded to a group of circles
  // instead of a dash attribute.
  zero_dash.dash_values = {0, 2};
  const std::string sharp = f.draw(DrawRoundedRectangle{{0, 0, 100, 50}, 0, 0, StrokePaint{zero_dash}, {}});
  EXPECT_EQ(sharp.substr(0, 3), "<g>");
  EXPECT_NE(sharp.find("<circle cx=\"0\" cy=\"0\""), std::string::npos);  // the figure starts at the left-bottom corner
  // A circle drawn as a square whose corners take its whole sides, with a stroke that must be
  // expanded: the outline is the four corner arcs.
  Stroke dashed = primitive_stroke(1);
  dashed.dash_values = {0, 2};
  const std::string circle = f.draw(DrawRoundedRectangle{{0, 0, 40, 40}, 20, 20, StrokePaint{dashed}, {}});
  EXPECT_EQ(circle.substr(0, 3), "<g>") << circle;
  EXPECT_EQ(f.draw(DrawRoundedRectangle{{0, 0, 100, 50}, -1, 0, black, {}}), "error: InvalidGeometry(3)");
  // With no figures the result is empty even though the colour is unusable, so the brush is not
  // looked at before the figures.
  EXPECT_EQ(f.draw(DrawPolygons{{}, PolygonFill{testing::solid("bad"), PaintFillRule::Alternate}, {}}), "");
}

// Every element is written in place after what the output holds, and it alone is held to the
// limit: a limit of its exact length holds it, one byte less refuses it.
TEST(SvgPrimitive, ElementsWrittenInPlaceMeetTheLimitExactly) {
  const FillPaint black{testing::solid("#000000ff")};
  const PolygonFill even{testing::solid("#336699ff"), PaintFillRule::Alternate};
  struct Case {
    const char* what;
    PaintCommandKind kind;
  };
  // The cases cover different element writers: one figure becomes a polygon and two become a path,
  // and fills, strokes and text are written separately.
  const std::vector<Case> cases = {
      {"line", DrawLines{{{0, 0}, {10, 0}}, primitive_stroke(), std::nullopt}},
      {"filled polygon", DrawPolygons{{{{0, 0}, {10, 0}, {10, 10}}}, even, {}}},
      {"filled path", DrawPolygons{{{{0, 0}, {10, 0}, {10, 10}}, {{20, 0}, {30, 0}, {30, 10}}}, even, {}}},
      {"stroked polygon", DrawPolygons{{{{0, 0}, {10, 0}, {10, 10}}}, StrokePaint{primitive_stroke()}, {}}},
      {"rounded filled rectangle", DrawRoundedRectangle{{0, 0, 100, 50}, 5, 5, black, {}}},
      {"stroked rectangle", DrawRoundedRectangle{{0, 0, 100, 50}, 0, 0, StrokePaint{primitive_stroke()}, {}}},
      {"filled ellipse", DrawEllipse{{5, 5}, 10, 4, black, {}}},
      {"text", hello()},
  };
  for (const Case& c : cases) {
    // Each measurement uses a fresh fixture, so no state from an earlier draw can change the
    // length of the element.
    PrimitiveFixture whole;
    const std::string full = whole.draw(c.kind);
    // Stops on an error text, whose length would otherwise be taken as the limit below.
    ASSERT_EQ(full.substr(0, 1), "<") << c.what << ": " << full;
    PrimitiveFixture exact;
    exact.state.limit = full.size();
    // The three bytes of "<g>" already in the output must not count; if they did, a limit equal to
    // the element's length would fail here.
    EXPECT_EQ(exact.draw(c.kind, 3, "<g>"), full) << c.what;
    PrimitiveFixture short_of;
    short_of.state.limit = full.size() - 1;
    EXPECT_EQ(short_of.draw(c.kind, 3, "<g>"), "error: AllocationLimit") << c.what;
  }
}

TEST(SvgPrimitive, FilledEllipsesAndBrushes) {
  PrimitiveFixture f;
  EXPECT_EQ(f.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{testing::solid("#000000ff")}, {}}),
            "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"2\" fill=\"#000000\"/>");
  // A fully transparent fill still yields an element, with opacity 0, and is not dropped.
  EXPECT_EQ(f.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{testing::solid("#33669900")}, {}}),
            "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"2\" fill=\"#336699\" fill-opacity=\"0\"/>");
  // Colours need the two alpha digits; the six-digit form is refused.
  EXPECT_EQ(f.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{testing::solid("#336699")}, {}}), "error: InvalidColor(3)");
  // Every gradient is a definition of its own.
  const FillPaint gradient{LinearGradientBrush{{0, 0}, {100, 0.5}, "#000000ff", "#ffffffff", {}}};
  // Drawing the same brush twice gives two ids, 0 and then 1. Patterns take their number from the
  // same count, which is why the pattern further down is number 2.
  EXPECT_NE(f.draw(DrawEllipse{{5, 5}, 10, 4, gradient, {}}).find("url(#paint-gradient-0)"), std::string::npos);
  EXPECT_NE(f.draw(DrawEllipse{{5, 5}, 10, 4, gradient, {}}).find("url(#paint-gradient-1)"), std::string::npos);
  EXPECT_NE(f.state.defs.find("x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0.5\""), std::string::npos);

  PatternBrush pattern;
  pattern.export_resource_id = pattern.source_resource_id = "sha256:r";
  pattern.export_from_mil = pattern.export_direction_mil = pattern.source_from_mil = {0, 0};
  pattern.export_size_mil = {10, 10};
  pattern.source_to_mil = {5, 6};
  pattern.source_size_mil = {10, 20};
  pattern.source_slope_degree = 30;
  pattern.opacity = 0.5;
  PaintResource resource;
  resource.id = "sha256:r";
  // The map holds a pointer to the local resource, which must outlive the draws that look it up.
  // The symbol is the element id that the pattern's use element refers to.
  f.state.resources.emplace(resource.id, &resource);
  f.state.symbols.emplace(resource.id, "paint-resource-9");
  EXPECT_EQ(f.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{pattern}, {}}),
            "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"2\" fill=\"url(#paint-pattern-2)\"/>");
  // The tile comes from the source fields: origin (5,6), size 10 by 20 and a 30 degree turn about
  // that origin. The export size of 10 by 10 does not appear.
  EXPECT_NE(f.state.defs.find("<pattern id=\"paint-pattern-2\" patternUnits=\"userSpaceOnUse\" x=\"5\" y=\"6\" "
                              "width=\"10\" height=\"20\" patternTransform=\"rotate(30 5 6)\"><use "
                              "href=\"#paint-resource-9\" x=\"5\" y=\"6\" width=\"10\" height=\"20\" "
                              "opacity=\"0.5\"/></pattern>"),
            std::string::npos);
  PatternBrush flat = pattern;
  flat.source_size_mil = {10, 0};
  EXPECT_EQ(f.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{flat}, {}}), "error: InvalidGeometry(3)");
  PatternBrush faint = pattern;
  faint.opacity = 1.5;
  EXPECT_EQ(f.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{faint}, {}}), "error: InvalidGeometry(3)");
  // The export id is still known here, so the failure shows that the source id is the one looked
  // up.
  PatternBrush missing = pattern;
  missing.source_resource_id = "sha256:other";
  EXPECT_EQ(f.draw(DrawEllipse{{5, 5}, 10, 4, FillPaint{missing}, {}}), "error: InvalidResource");
}

TEST(SvgPrimitive, ImagesCheckTheirRectangles) {
  PrimitiveFixture f;
  PaintResource resource;
  resource.id = "sha256:r";
  resource.width_px = 4;
  resource.height_px = 2;
  f.state.resources.emplace(resource.id, &resource);
  f.state.symbols.emplace(resource.id, "paint-resource-0");
  // Both rectangles are left, top, right, bottom, not a position and a size.
  auto image = [](NumberList source, double opacity, NumberList destination = {10, 20, 30, 30}) {
    return DrawImage{std::move(destination), std::move(source), opacity, "sha256:r", std::nullopt};
  };
  // The view box turns the edges into a size: 3.5 - 1.5 = 2 wide and 2 - 0 = 2 high. Fractions of
  // a pixel are allowed.
  EXPECT_NE(f.draw(image({1.5, 0, 3.5, 2}, 0.5)).find("viewBox=\"1.5 0 2 2\""), std::string::npos);
  EXPECT_NE(f.draw(image({1.5, 0, 3.5, 2}, 0.5)).find("opacity=\"0.5\""), std::string::npos);
  // The right edge of 4.5 lies beyond the 4 pixel width of the resource.
  EXPECT_EQ(f.draw(image({0, 0, 4.5, 2}, 1)), "error: InvalidGeometry(3)");
  EXPECT_EQ(f.draw(image({0, 0, 4, 2}, 1.0000001)), "error: InvalidGeometry(3)");
  // Left and right edges are both 10, and a destination without width is refused.
  EXPECT_EQ(f.draw(image({0, 0, 4, 2}, 1, {10, 20, 10, 30})), "error: InvalidGeometry(3)");
  // The destination is no usable rectangle either, yet the resource error is returned, so the
  // resource is looked up first.
  EXPECT_EQ(f.draw(DrawImage{{0, 0}, {0, 0, 4, 2}, 1, "sha256:none", std::nullopt}), "error: InvalidResource");
  f.state.transform = {2, 0, 0, 2, 5, 5};
  // The flip keeps the image in its place: with edges at 20 and 30 the shift is 20 + 30 = 50, and
  // 50 - y swaps the two edges. The current transform stands in front and so applies last.
  EXPECT_EQ(f.draw(image({0, 0, 4, 2}, 1)).substr(0, 70),
            "<g transform=\"matrix(2 0 0 2 5 5) translate(0 50) scale(1 -1)\"><svg x=");
}

TEST(SvgPrimitive, WorkspaceBackgroundIsItsFirstColour) {
  PrimitiveFixture f;
  f.document.viewport_mil = NumberList{0, 0, 100, 50};
  // The role of the innermost group decides how the gradient is treated, so a group must be on the
  // stack before the draw.
  f.state.groups.push_back({});
  f.state.groups.back().role = PaintGroupKind::Background;
  const FillPaint gradient{LinearGradientBrush{{0, 0}, {0, 50}, "#e3e3e3ff", "#c1c1c1ff", {}}};
  EXPECT_EQ(f.draw(DrawRoundedRectangle{{0, 0, 100, 50}, 0, 0, gradient, {}}),
            "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#e3e3e3\"/>");
  // The flat colour leaves no unused gradient behind. The id 0 in the next draw shows that no
  // number was spent on it either.
  EXPECT_TRUE(f.state.defs.empty());
  f.state.groups.back().role = PaintGroupKind::DocumentItems;
  EXPECT_EQ(f.draw(DrawRoundedRectangle{{0, 0, 100, 50}, 0, 0, gradient, {}}),
            "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"url(#paint-gradient-0)\"/>");
  EXPECT_EQ(f.state.defs,
            "<linearGradient id=\"paint-gradient-0\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" "
            "y2=\"50\" spreadMethod=\"pad\" color-interpolation=\"sRGB\"><stop offset=\"0\" stop-color=\"#e3e3e3\" "
            "stop-opacity=\"1\"/><stop offset=\"1\" stop-color=\"#c1c1c1\" stop-opacity=\"1\"/></linearGradient>");
}

// Each line's length is the one it takes on the print raster (15 dots to the em of Arial at 50
// mil: H 11 dots, e 8, l 3, o as the face has it, 27.808 mil), over the characters a viewer sets:
// white space collapsed across the element and none at either end of it. A line the face cannot
// set whole is left to the viewer.
TEST(SvgPrimitive, TextIsSetAtItsPrintedLength) {
  PrimitiveFixture f;
  // Collects the textLength values of one drawn text in order, joined by spaces, so a text of two
  // lines gives two numbers and one left to the viewer gives an empty string.
  const auto length_of = [&](const std::string& text, const std::string& family = "Arial") {
    DrawText t = hello();
    t.text = text;
    t.font.family = family;
    std::string out;
    const std::string svg = f.draw(t);
    for (std::size_t at = svg.find("textLength=\""); at != std::string::npos; at = svg.find("textLength=\"", at + 1)) {
      // 12 is the length of the search string itself, so the value starts right after its opening
      // quote.
      const std::size_t start = at + 12;
      out += (out.empty() ? "" : " ") + svg.substr(start, svg.find('"', start) - start);
    }
    return out;
  };
  struct Case {
    std::string text;
    std::string lengths;
  };
  // For "Hello" the first four letters take 11 + 8 + 3 + 3 = 25 dots of 50 / 15 mil, which is
  // 83.333, and the last letter adds its 27.808 for 111.141.
  for (const Case& c : std::vector<Case>{
           {"Hello", "111.141"},
           {"  Hello \t ", "111.141"},
           {"He  llo", length_of("He llo")},
           {"Hello \n  o", "123.8916 27.8076"},  // 33 dots and the space; the second line's spaces collapse
           {" \n o", "27.8076"},
           {"Hello\xE4\xB8\xAD", ""},  // U+4E2D has no glyph in the face
       }) {
    EXPECT_EQ(length_of(c.text), c.lengths) << c.text;
  }
  // Makes sure the single inner space does count; otherwise the comparison of the two spaced texts
  // would prove little.
  EXPECT_NE(length_of("He llo"), length_of("Hello"));
  EXPECT_EQ(length_of("Hello", "No Such Family Sans"), "");
}

TEST(SvgPrimitive, TextElements) {
  PrimitiveFixture f;
  // The anchor (100,200) is written as y -200 because the flip turns it back to 200, which keeps
  // the letters upright.
  EXPECT_EQ(f.draw(hello()),
            "<text x=\"100\" y=\"-200\" textLength=\"111.141\" font-family=\"Arial\" font-size=\"50\" "
            "fill=\"#000000\" transform=\"scale(1 -1)\">Hello</text>");
  // 450 degrees is a quarter turn, written as a matrix that swaps the axes: the point (200,100)
  // lands on the anchor (100,200).
  EXPECT_NE(f.draw(hello(450)).find("x=\"200\" y=\"100\""), std::string::npos);
  EXPECT_NE(f.draw(hello(450)).find("transform=\"matrix(0 1 1 0 0 0)\""), std::string::npos);
  EXPECT_NE(f.draw(hello(-90)).find("x=\"-200\" y=\"-100\""), std::string::npos);
  EXPECT_NE(f.draw(hello(45)).find("transform=\"translate(100 200) rotate(45) scale(1 -1) translate(-100 -200)\""),
            std::string::npos);
  // An angle that is no multiple of 90 is written as given, not reduced to 45.
  EXPECT_NE(f.draw(hello(405)).find("rotate(405)"), std::string::npos);

  DrawText lines = hello();
  // The lines are 50 / (1 - 0.5) = 100 apart, so the third stands at -200 + 2 * 100 = 0. The empty
  // line gets no tspan but still takes up its space.
  lines.text = "A\n\nB";
  lines.font.line_space_ratio = 0.5;
  lines.font.bold = lines.font.italic = lines.font.underline = lines.font.strikeout = true;
  EXPECT_EQ(f.draw(lines),
            "<text font-family=\"Arial\" font-size=\"50\" font-weight=\"700\" font-style=\"italic\" "
            "text-decoration=\"underline line-through\" fill=\"#000000\" transform=\"scale(1 -1)\"><tspan x=\"100\" "
            "y=\"-200\" textLength=\"36.1084\">A</tspan><tspan x=\"100\" y=\"0\" textLength=\"36.1084\">B</tspan></text>");
  // A carriage return with its line feed is one break; counted as two, it would push B further
  // down.
  lines.text = "A\r\n\r\nB";
  EXPECT_NE(f.draw(lines).find("y=\"0\" textLength=\"36.1084\">B</tspan>"), std::string::npos);
  DrawText empty = hello();
  // An empty text still yields an element at its anchor.
  empty.text.clear();
  EXPECT_NE(f.draw(empty).find("x=\"100\" y=\"-200\""), std::string::npos);
  DrawText marked = hello();
  marked.text = "a<b & \"c\"";
  EXPECT_NE(f.draw(marked).find(">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos) << f.draw(marked);
  DrawText bad = hello();
  bad.text = "a\x07";
  EXPECT_EQ(f.draw(bad), "error: XmlCharacter(3)");
  // Outlined text would not put the character into the XML, but it is refused all the same, so the
  // result does not depend on this option.
  f.state.options.outline_all_text = true;
  EXPECT_EQ(f.draw(bad), "error: XmlCharacter(3)");
  f.state.options.outline_all_text = false;
  DrawText ratio = hello();
  // A ratio of 1 would make the line spacing divide by zero. The value tried next is the largest
  // double below 1 and is still accepted.
  ratio.font.line_space_ratio = 1;
  EXPECT_EQ(f.draw(ratio), "error: InvalidGeometry(3)");
  ratio.font.line_space_ratio = 0.9999999999999999;
  EXPECT_EQ(f.draw(ratio).substr(0, 5), "<text");
}

// Each text of a page gets the family value of its own family and localized family, whatever
// the text before it had, and a family that cannot be written is refused every time.
TEST(SvgPrimitive, TextFamiliesFollowEachText) {
  struct Case {
    const char* family;
    std::optional<std::string> localized;
    const char* expected;  // the font-family attribute, or the error
  };
  // One fixture serves all rows, since the point is what carries over from row to row. The order
  // matters: a repeat, then a change of just the localized family, then of just the main one, then
  // a refused family before and after a good one.
  PrimitiveFixture f;
  for (const Case& c : std::initializer_list<Case>{
           {"Arial", std::nullopt, "font-family=\"Arial\""},
           {"Arial", std::nullopt, "font-family=\"Arial\""},
           {"Arial", "Tinos", "font-family=\"Arial, Tinos\""},
           {"Arial", "Cousine", "font-family=\"Arial, Cousine\""},
           {"Times New Roman", "Cousine", "font-family=\"Times New Roman, Cousine\""},
           {"Ar\x07", std::nullopt, "error: XmlCharacter(3)"},
           {"Arial", std::nullopt, "font-family=\"Arial\""},
           {"Ar\x07", std::nullopt, "error: XmlCharacter(3)"},
       }) {
    DrawText text = hello();
    text.font.family = c.family;
    text.font.localized_family = c.localized;
    const std::string drawn = f.draw(text);
    if (drawn.starts_with("error: ")) {
      EXPECT_EQ(drawn, c.expected) << c.family;
    } else {
      EXPECT_NE(drawn.find(c.expected), std::string::npos) << drawn;
    }
  }
}

TEST(SvgPrimitive, TextAsGlyphOutlines) {
  PrimitiveFixture f;
  // Naming the family in the options is enough to have its text drawn as paths.
  f.state.options.outline_families = {"Arimo"};
  DrawText text = hello();
  text.font.family = "Arimo";
  const std::string outlined = f.draw(text);
  // Outlines need the font on the machine, so its absence skips the test instead of failing it.
  if (outlined == "error: FontUnavailable(3)") GTEST_SKIP() << "no outline font installed";
  EXPECT_EQ(outlined.substr(0, 10), "<path d=\"M") << outlined;
  EXPECT_NE(outlined.find("fill=\"#000000\" transform=\"scale(1 -1)\"/>"), std::string::npos) << outlined;
  text.font.family = "No Such Family Anywhere";
  f.state.options.outline_families = {"No Such Family Anywhere"};
  // A family set to be outlined has no fallback to a text element: when it is not found, the draw
  // fails. Plain text in an unknown family is merely written without a length.
  EXPECT_EQ(f.draw(text), "error: FontUnavailable(3)");
}

}  // namespace
}  // namespace norvex::schematic::svg
