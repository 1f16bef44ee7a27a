/*
 * Checks stroke writing from dash layout, attribute text and contour geometry up to whole SVG
 * elements, mostly by comparing exact strings. A test builds a stroke and a contour, runs them
 * through a small wrapper that turns the append-style writers into returned text, and compares the
 * result. The writer state carries the output limit, the element and dash counters and the arc
 * length cache from one call to the next. Tests therefore take a fresh state where counts must
 * start at zero, and preset or reuse one where the carrying over is itself the point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include <numbers>

#include "schematic/svg/stroke/dash_layout.hpp"
#include "schematic/svg/stroke/stroke_contour.hpp"
#include "schematic/svg/stroke/stroke_encoding.hpp"
#include "schematic/svg/stroke/stroke_expansion.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::schematic::svg {
namespace {

using paint_ir::LineCap;

struct StrokeFixture {
  paint_ir::PaintIrDocument document;
  // Declared after `document` because members are initialised in declaration order and this
  // initialiser uses the document. Tests lower `limit` or preset counters after construction.
  SvgWriterState state{document, SvgRenderOptions{}, kSvgOutputCeiling};
};

// With the default width of 1, dash values, which are multiples of the width, read directly as
// lengths along the line.
paint_ir::Stroke unit_stroke(double width = 1) {
  paint_ir::Stroke s = testing::test_stroke("#000000ff", width);
  s.realized_width_mil = width;
  return s;
}

// The segment's path text alone.
StrokeResult<std::string> segment_path_text(const StrokeSegment& segment, double f0, double f1, NumberForm form) {
  std::string out;
  // UINT64_MAX keeps the byte limit out of play, so only geometry and number form decide the text;
  // fractions 0 and 1 take the whole segment.
  if (auto pushed = push_segment_path_text(out, UINT64_MAX, "", segment, f0, f1, form); !pushed) {
    return std::unexpected(std::move(pushed.error()));
  }
  return out;
}

// The contour is taken without a check, so a refused polyline must not be asked for here. Length 0
// is allowed and gives a contour that draws nothing.
StrokeContour line_of(double length) { return *polyline_contour({{0, 0}, {length, 0}}, false); }

// The stroke text as the writer appends it after `before`, which its limit does not count.
StrokeResult<std::string> expanded(const std::vector<StrokeContour>& contours, const paint_ir::Stroke& stroke,
                                   std::string_view extra, SvgWriterState& state, std::string_view before = "") {
  std::string out(before);
  if (auto written = expand_svg_stroke(contours, stroke, extra, state, out); !written) {
    // Whatever was appended before the failure is dropped with `out`; callers see the error alone.
    return std::unexpected(written.error());
  }
  // Cuts `before` off again, so results with and without a prefix can be compared directly.
  return out.substr(before.size());
}

std::string pieces_text(const std::vector<StrokePiece>& pieces) {
  std::string out;
  for (const StrokePiece& p : pieces) {
    // Pieces are joined without a separator, and a zero-length piece shows as equal ends, such as
    // (2,2).
    out += "(" + std::string(shortest_number_text(p.start)->view()) + "," +
           std::string(shortest_number_text(p.end)->view()) + ")";
  }
  return out;
}

TEST(DashLayout, PiecesFollowThePatternAndItsOffset) {
  struct Case {
    std::vector<double> pattern;
    double offset;
    double length;
    const char* pieces;
  };
  // Pattern 2,1 repeats every 3, so length 7 has dashes starting at 0, 3 and 6, the last cut short
  // at 7. Offset 1 starts one unit into the first dash and leaves (0,1); offset -2 becomes -2 + 3
  // = 1 and gives the same pieces. With pattern 0,2 a dot at 4 is kept on length 5 but dropped on
  // length 4, where it would fall on the very end.
  for (const Case& c : std::initializer_list<Case>{
           {{2, 1}, 0, 7, "(0,2)(3,5)(6,7)"},
           {{2, 1}, 1, 7, "(0,1)(2,4)(5,7)"},
           {{2, 1}, -2, 7, "(0,1)(2,4)(5,7)"},  // brought into the cycle
           {{2, 1}, 3, 7, "(0,2)(3,5)(6,7)"},   // one whole cycle
           {{0, 2}, 0, 5, "(0,0)(2,2)(4,4)"},
           {{0, 2}, 0, 4, "(0,0)(2,2)"},
       }) {
    StrokeFixture f;
    paint_ir::Stroke s = unit_stroke();
    s.dash_values = c.pattern;
    s.dash_offset = c.offset;
    // The outer caps differ from each other and from the dash cap, so a cap put on the wrong end
    // of a piece shows up.
    s.start_cap = LineCap::Square;
    s.end_cap = LineCap::Triangle;
    auto pieces = layout_dash_pieces(f.state, line_of(c.length), s);
    ASSERT_TRUE(pieces.has_value());
    EXPECT_EQ(pieces_text(*pieces), c.pieces) << c.offset;
    // Only the first piece takes the start cap and only the last takes the end cap, even though
    // (6,7) is a dash cut short by the line's end. The middle piece has the dash cap on both
    // sides.
    if (c.pattern[0] == 2 && c.offset == 0) {
      EXPECT_EQ((*pieces)[0].start_cap, LineCap::Square);
      EXPECT_EQ((*pieces)[1].start_cap, LineCap::Round);
      EXPECT_EQ((*pieces)[1].end_cap, LineCap::Round);
      EXPECT_EQ((*pieces)[2].end_cap, LineCap::Triangle);
    }
  }
  StrokeFixture f;
  paint_ir::Stroke zero = unit_stroke();
  // A cycle of length zero would never move along the line, so it must be refused rather than laid
  // out.
  zero.dash_values = {0, 0};
  EXPECT_EQ(layout_dash_pieces(f.state, line_of(5), zero).error(), StrokeErrorKind::DerivedDash);
}

TEST(DashLayout, RepetitionBudgets) {
  StrokeFixture f;
  paint_ir::Stroke s = unit_stroke();
  // One cycle is 0.5 + 0.5 = 1 long, so a length of 1000000 asks for a million repetitions: too
  // many for the normal budget, within the extended one.
  s.dash_values = {0.5, 0.5};
  EXPECT_EQ(check_dash_budget(f.state, 1000000, s).error(), StrokeErrorKind::StrokeExpansionLimit);
  f.state.extended_dash_budget = true;
  EXPECT_TRUE(check_dash_budget(f.state, 1000000, s).has_value());
  // The extended budget counts in slot 1. Slot 0 still being zero also shows that the refused call
  // above counted nothing.
  EXPECT_EQ(f.state.counters.dash_repetitions[1], 1000000u);
  EXPECT_EQ(f.state.counters.dash_repetitions[0], 0u);
}

TEST(StrokeEncoding, AttributesOfStrokes) {
  paint_ir::Stroke s = unit_stroke(0.5);
  s.dash_values = {2, 1};
  // Dash values are multiples of the stroke width: 2 and 1 at width 0.5 are written as 1 and 0.5.
  EXPECT_EQ(*dash_attributes(s, NumberForm::Compact, 1000), " stroke-dasharray=\"1 0.5\" stroke-dashoffset=\"0\"");
  paint_ir::Stroke hair = unit_stroke(1);
  hair.color = "#e3e3e380";
  // A transformed width of zero with a minimum device width makes a hairline, which is written as
  // a class instead of a width. Alpha 80 is 128 / 255, hence the long opacity.
  hair.transformed_width_mil = 0;
  hair.minimum_device_width_px = 1;
  EXPECT_EQ(*stroke_base_attributes(hair, 1000),
            " stroke=\"#e3e3e3\" stroke-opacity=\"0.5019607843137255\" class=\"h\"");
  // Once dashed, the same hairline carries an explicit width and no class.
  hair.dash_values = {1, 1};
  EXPECT_EQ(*stroke_base_attributes(hair, 1000), " stroke=\"#e3e3e3\" stroke-opacity=\"0.5019607843137255\" stroke-width=\"1\"");
  // A round join adds nothing to a shape's attributes, while a path spells out its cap, join and
  // miter limit, as the last of these cases shows.
  paint_ir::Stroke joins = unit_stroke(1);
  EXPECT_EQ(*shape_stroke_attributes(joins, true, false, 1000), " stroke=\"#000000\" stroke-width=\"1\"");
  joins.line_join = paint_ir::LineJoin::Miter;
  EXPECT_EQ(*shape_stroke_attributes(joins, true, false, 1000),
            " stroke=\"#000000\" stroke-width=\"1\" stroke-linejoin=\"miter-clip\" stroke-miterlimit=\"1000\"");
  // The third argument alone turns `miter-clip` into plain `miter`; the miter limit stays the
  // same.
  EXPECT_EQ(*shape_stroke_attributes(joins, true, true, 1000),
            " stroke=\"#000000\" stroke-width=\"1\" stroke-linejoin=\"miter\" stroke-miterlimit=\"1000\"");
  joins.line_join = paint_ir::LineJoin::Bevel;
  EXPECT_EQ(*shape_stroke_attributes(joins, true, false, 1000),
            " stroke=\"#000000\" stroke-width=\"1\" stroke-linejoin=\"bevel\"");
  EXPECT_EQ(*path_stroke_attributes(unit_stroke(1), LineCap::Round, true, 1000),
            " stroke=\"#000000\" stroke-width=\"1\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
            "stroke-miterlimit=\"1000\"");
  paint_ir::Stroke bad = unit_stroke(1);
  // Seven hex digits instead of eight: colour and alpha must both be complete.
  bad.color = "#E3E3E3f";
  EXPECT_EQ(stroke_base_attributes(bad, 1000).error(), StrokeErrorKind::InvalidColor);
  bad.color = "#E3E3E3ff";
  // The first 17 characters end at the closing quote of the colour, whose upper case is kept as
  // given.
  EXPECT_EQ(stroke_base_attributes(bad, 1000)->substr(0, 17), " stroke=\"#E3E3E3\"");
}

// The attributes of a stroke made right after the same stroke are those made after another one:
// for the same flags and limit, for other flags, for a limit the text does not fit, and for
// strokes apart only in the sign of a zero.
TEST(StrokeEncoding, RepeatedStrokesGiveTheirOwnAttributes) {
  paint_ir::Stroke dashed = unit_stroke(0.5);
  dashed.dash_values = {2, 1};
  dashed.dash_offset = 0.0;
  paint_ir::Stroke negative = dashed;
  // The two zeros are equal under ==, so a remembered result looked up by plain comparison would
  // mix these strokes up.
  negative.dash_offset = -0.0;
  paint_ir::Stroke other = unit_stroke(2);
  using Attributes = std::function<StrokeResult<std::string>(const paint_ir::Stroke&)>;
  // The makers differ in function, flags, cap or limit, so a result remembered for one of them
  // must not answer for another. The limit of 20 is there to fail.
  const std::vector<Attributes> makers = {
      [](const paint_ir::Stroke& st) { return shape_stroke_attributes(st, true, false, 1000); },
      [](const paint_ir::Stroke& st) { return shape_stroke_attributes(st, true, true, 1000); },
      [](const paint_ir::Stroke& st) { return shape_stroke_attributes(st, false, false, 1000); },
      [](const paint_ir::Stroke& st) { return shape_stroke_attributes(st, false, false, 20); },
      [](const paint_ir::Stroke& st) { return path_stroke_attributes(st, LineCap::Round, true, 1000); },
      [](const paint_ir::Stroke& st) { return path_stroke_attributes(st, LineCap::Flat, true, 1000); },
      [](const paint_ir::Stroke& st) { return path_stroke_attributes(st, LineCap::Round, false, 1000); },
      [](const paint_ir::Stroke& st) { return path_stroke_attributes(st, LineCap::Round, true, 20); },
  };
  // Errors become text too, so a refusal is compared in the same way as a success.
  const auto text = [](const StrokeResult<std::string>& r) { return r ? *r : "error " + std::to_string(int(r.error())); };
  for (const paint_ir::Stroke& stroke : {dashed, negative}) {
    std::vector<std::string> fresh;
    for (const Attributes& make : makers) {
      (void)make(other);
      // Making the attributes of `other` first ensures that this text does not come from a repeat
      // of the same stroke.
      fresh.push_back(text(make(stroke)));
    }
    for (std::size_t i = 0; i < makers.size(); ++i) {
      (void)makers[i](stroke);
      EXPECT_EQ(text(makers[i](stroke)), fresh[i]) << i;
      // Runs through the makers straight after maker i, with the stroke unchanged, so a switch of
      // flags or limit is the only thing that can call for new text.
      for (std::size_t j = 0; j < makers.size(); ++j) EXPECT_EQ(text(makers[j](stroke)), fresh[j]) << i << " " << j;
    }
  }
  // Guards the test itself: without a real failure here, the limit case would compare two
  // successes.
  EXPECT_EQ(text(makers[3](dashed)).substr(0, 5), "error");
}

TEST(StrokeContour, ArcLengthsAndCache) {
  const auto circle = elliptical_arc_length(1, 1, 0, 360);
  ASSERT_TRUE(circle.has_value());
  EXPECT_NEAR(*circle, 2 * std::numbers::pi, 1e-12);
  // A full turn is the largest sweep accepted; anything above 360 is refused, not wrapped.
  EXPECT_EQ(elliptical_arc_length(1, 1, 0, 360.0001).error(), StrokeErrorKind::StrokeExpansionLimit);
  EXPECT_TRUE(elliptical_arc_length(1, 1, 0, 337.5).has_value());
  // A sweep of zero has length 0 even when the start angle is not a number.
  EXPECT_EQ(*elliptical_arc_length(1, 1, std::nan(""), 0), 0);
  // An ellipse 10 by 5: the quadrature of a quarter against the known perimeter 48.44224110273838.
  EXPECT_NEAR(4 * *elliptical_arc_length(10, 5, 0, 90), 48.44224110273838, 1e-9);

  StrokeFixture f;
  ASSERT_TRUE(arc_segment({0, 0}, 3, 2, 10, 45, f.state).has_value());
  ASSERT_TRUE(arc_segment({5, 5}, 3, 2, 10, 45, f.state).has_value());  // the centre is not part of the key
  EXPECT_EQ(f.state.arc_lengths.size(), 1u);
  // The sweep is the next double above 45, so the arc is practically the same but needs its own
  // entry.
  ASSERT_TRUE(arc_segment({0, 0}, 3, 2, 10, -0.0 + 45.000000000000007, f.state).has_value());
  EXPECT_EQ(f.state.arc_lengths.size(), 2u);  // keys compare bit for bit
  // Each new start angle is a new key, so the loop fills the cache to its limit.
  for (int i = 0; f.state.arc_lengths.size() < kArcLengthCacheLimit; ++i) {
    ASSERT_TRUE(arc_segment({0, 0}, 1, 1, i, 10, f.state).has_value());
  }
  // A start angle not used before: with the cache full the arc is still made, and the cache does
  // not grow.
  ASSERT_TRUE(arc_segment({0, 0}, 1, 1, -1, 10, f.state).has_value());
  EXPECT_EQ(f.state.arc_lengths.size(), kArcLengthCacheLimit);
}

TEST(StrokeContour, ContoursAndPointsAtDistances) {
  // The repeated first point would give a segment without length or direction, so it is left out.
  const auto contour = polyline_contour({{0, 0}, {0, 0}, {10, 0}}, false);
  ASSERT_EQ(contour->segments.size(), 1u);
  EXPECT_EQ(contour->total(), 10);
  // The last point already equals the first, so closing adds no fourth segment; the next contour,
  // left open at (10,10), does get a closing one back to x = 0.
  EXPECT_EQ(polyline_contour({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true)->segments.size(), 3u);
  const auto closed = polyline_contour({{0, 0}, {10, 0}, {10, 10}}, true);
  ASSERT_EQ(closed->segments.size(), 3u);
  EXPECT_EQ(closed->segments[2].end.x, 0);
  // Distance 10 is the corner shared by two segments. The flag picks the one that starts there or
  // the one that ends there, which decides the tangent and so the way a cap would face.
  const auto start = point_at_distance(*closed, 10, true);
  EXPECT_EQ(start->point.x, 10);
  EXPECT_EQ(start->tangent.y, 1);  // the second segment's direction
  const auto end = point_at_distance(*closed, 10, false);
  EXPECT_EQ(end->tangent.x, 1);  // the first segment's
  StrokeFixture f;
  const auto half = arc_segment({0, 0}, 1, 1, 0, 180, f.state);
  // The prefix stops after the large-arc flag, which is 0 for exactly half a turn; the sweep flag
  // is not compared.
  EXPECT_EQ(segment_path_text(*half, 0, 1, NumberForm::Compact)->substr(0, 10), "A 1 1 0 0 ");
  const auto back = arc_segment({0, 0}, 1, 1, 0, -90, f.state);
  // cos(-90 degrees) is not exactly 0; below the compact range it keeps its shortest text.
  EXPECT_EQ(*segment_path_text(*back, 0, 1, NumberForm::Compact), "A 1 1 0 0 0 6.123233995736766e-17,-1");
}

TEST(StrokeExpansion, NativeAndExpandedWays) {
  StrokeFixture f;
  paint_ir::Stroke round = unit_stroke(2);
  EXPECT_EQ(*expanded({line_of(10)}, round, "", f.state),
            "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"#000000\" stroke-width=\"2\"/>");
  EXPECT_EQ(*expanded({*polyline_contour({{0, 0}, {10, 0}, {10, 10}}, true)}, round, "", f.state),
            "<polygon points=\"0,0 10,0 10,10\" stroke=\"#000000\" stroke-width=\"2\"/>");
  // Two points, closed, run out and back, and this is written as a path rather than a polygon.
  EXPECT_EQ(*expanded({*polyline_contour({{0, 0}, {10, 0}}, true)}, round, "", f.state),
            "<path d=\"M 0,0 L 10,0 L 0,0 Z\" stroke=\"#000000\" stroke-width=\"2\" stroke-linecap=\"round\" "
            "stroke-linejoin=\"round\" stroke-miterlimit=\"1000\"/>");
  paint_ir::Stroke none = unit_stroke(0);
  // Zero width and zero length both succeed with empty text; neither is an error.
  EXPECT_EQ(*expanded({line_of(10)}, none, "", f.state), "");
  EXPECT_EQ(*expanded({line_of(0)}, round, "", f.state), "");

  paint_ir::Stroke mixed = unit_stroke(2);
  // Different end caps force the expanded way. The half width is 1, so the round start is a filled
  // half disc from (0,1) to (0,-1) and the triangle's tip lies at 10 + 1 = 11. The transform
  // stands once, on the group, and so applies to the body and both caps.
  mixed.end_cap = LineCap::Triangle;
  EXPECT_EQ(*expanded({line_of(10)}, mixed, " transform=\"matrix(1 0 0 -1 0 100)\"", f.state),
            "<g transform=\"matrix(1 0 0 -1 0 100)\"><path d=\"M 0,0 L 10,0\" fill=\"none\" stroke=\"#000000\" "
            "stroke-width=\"2\" stroke-linecap=\"butt\" stroke-linejoin=\"round\" stroke-miterlimit=\"1000\"/><path "
            "d=\"M 0,1 A 1 1 0 0 1 0,-1 L 0,0 Z\" fill=\"#000000\" stroke=\"none\"/><polygon points=\"10,-1 10,1 "
            "11,0\" fill=\"#000000\" stroke=\"none\"/></g>");

  paint_ir::Stroke dots = unit_stroke(2);
  dots.dash_values = {0, 2};
  const std::string dotted = *expanded({line_of(10)}, dots, "", f.state);
  // A zero-length round dash becomes a circle whose radius is half the width, 2 / 2 = 1.
  EXPECT_NE(dotted.find("<circle cx=\"0\" cy=\"0\" r=\"1\" fill=\"#000000\" stroke=\"none\"/>"), std::string::npos)
      << dotted;
  dots.transformed_width_mil = 0;
  EXPECT_NE(expanded({line_of(10)}, dots, "", f.state)->find("r=\"1.5\""), std::string::npos);

  paint_ir::Stroke squares = unit_stroke(2);
  squares.dash_values = {0, 2};
  squares.dash_cap = squares.start_cap = squares.end_cap = LineCap::Square;
  const std::string square_dashes = *expanded({line_of(3)}, squares, "", f.state);
  EXPECT_EQ(square_dashes.find("<path"), std::string::npos);  // zero-length pieces have no body
  // The start cap reaches back half a width, from x = 0 to x = -1, although its piece has no
  // length.
  EXPECT_NE(square_dashes.find("<polygon points=\"0,1 0,-1 -1,-1 -1,1\""), std::string::npos) << square_dashes;

  // 1 and 1.00001 read the same in compact text: the contour is written in shortest text.
  paint_ir::Stroke dashed = unit_stroke(1);
  dashed.dash_values = {1, 1};
  const std::string close =
      *expanded({*polyline_contour({{0, 0}, {1, 0}, {1.00001, 0}, {5, 0}}, false)}, dashed, "", f.state);
  EXPECT_NE(close.find("M 0,0 L 1,0 L 1.00001,0 L 5,0"), std::string::npos) << close;
}

// Each element is written whole within the limit or not at all: a limit of its exact length
// holds it, one byte less refuses it, whatever text stands before it.
TEST(StrokeExpansion, ElementsMeetTheLimitExactly) {
  paint_ir::Stroke round = unit_stroke(2);
  paint_ir::Stroke mixed = unit_stroke(2);
  mixed.end_cap = LineCap::Triangle;
  struct Case {
    const char* what;
    std::vector<StrokeContour> contours;
    paint_ir::Stroke stroke;
  };
  const std::vector<Case> cases = {
      {"polygon", {*polyline_contour({{0, 0}, {10, 0}, {10, 10}}, true)}, round},
      {"path of one contour", {*polyline_contour({{0, 0}, {10, 0}}, true)}, round},
      {"path of two contours", {*polyline_contour({{0, 0}, {10, 0}}, true), *polyline_contour({{5, 5}, {7, 5}}, true)},
       round},
      {"expanded pieces", {line_of(10)}, mixed},
  };
  for (const Case& c : cases) {
    // Each run gets its own state, so nothing counted in one run uses up the limit of the next.
    StrokeFixture whole;
    const auto full = expanded(c.contours, c.stroke, "", whole.state);
    ASSERT_TRUE(full.has_value()) << c.what;
    StrokeFixture exact;
    exact.state.limit = full->size();
    // The three bytes of `<g>` already stand in the output, yet a limit of exactly the element's
    // length is enough.
    EXPECT_EQ(expanded(c.contours, c.stroke, "", exact.state, "<g>"), *full) << c.what;
    StrokeFixture short_of;
    short_of.state.limit = full->size() - 1;
    EXPECT_EQ(expanded(c.contours, c.stroke, "", short_of.state, "<g>").error(), StrokeErrorKind::AllocationLimit)
        << c.what;
  }
}

TEST(StrokeExpansion, DocumentLimitsOfPieces) {
  StrokeFixture f;
  paint_ir::Stroke dots = unit_stroke(1);
  dots.dash_values = {0, 1};
  // A piece counts as three elements: 599997 + 3 reaches the limit of 600000 exactly. The line of
  // 0.5 holds one dot, since the next would lie at 1, so the first call fits and the second, on
  // the same state, is refused.
  f.state.counters.piece_elements = 3 * 199999;
  EXPECT_TRUE(expanded({line_of(0.5)}, dots, "", f.state).has_value());  // the 200,000th piece
  EXPECT_EQ(expanded({line_of(0.5)}, dots, "", f.state).error(), StrokeErrorKind::StrokeExpansionLimit);

  StrokeFixture arcs;
  // The arc piece count already stands at its limit, so even the first piece of a dashed arc is
  // refused.
  arcs.state.counters.arc_pieces = 512;
  paint_ir::DrawArc arc{{0, 0}, 10, 10, 0, 90, dots, std::nullopt};
  std::string out;
  EXPECT_EQ(write_arc_stroke({0, 0}, arc, dots, "", arcs.state, out).error(), StrokeErrorKind::StrokeExpansionLimit);
}

}  // namespace
}  // namespace norvex::schematic::svg
