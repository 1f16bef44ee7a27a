/*
 * Checks blanket preparation, the inside test, colour choice and the commands painted. Most tests
 * build a page holding one blanket from a small spec and then call the painter's functions on it,
 * mostly comparing exact coordinates or short text forms of commands and errors. A randomised test
 * compares the sorted search for the marker square with a plain scan over all candidates.
 */
#include "schematic/painters/source_blanket_native/blanket_painter.hpp"

#include <gtest/gtest.h>

#include <random>

#include "sch/primitives/connectivity_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;
using painter_testing::drawn_commands;
using painter_testing::render_failure;

// Splits a native coordinate into the whole and fractional parts a record stores, at 100000 to the
// whole: 10000000 becomes {100, 0} and 10 becomes {0, 10}.
sch::SchPoint fine(std::int64_t x, std::int64_t y) {
  return sch::SchPoint{{x / 100000, x % 100000}, {y / 100000, y % 100000}};
}

// The defaults describe a solid, expanded blanket with both colours present. An empty optional
// leaves that colour unset in the record, which is how the refusal cases are made.
struct BlanketSpec {
  std::vector<std::pair<std::int64_t, std::int64_t>> vertices;
  bool collapsed = false;
  std::int64_t style = 0;
  std::optional<std::uint32_t> color = 0x000000;
  std::optional<std::uint32_t> area = 0x00FFFF;
};

sch::SchRecord blanket_record(const BlanketSpec& spec) {
  sch::BlanketRecord record;
  for (const auto& [x, y] : spec.vertices) record.vertices.push_back(fine(x, y));
  record.collapsed.value = spec.collapsed;
  record.line_style.value = spec.style;
  record.line_width = 1;
  if (spec.color) record.graphical.color.value = *spec.color;
  if (spec.area) record.graphical.area_color.value = *spec.area;
  return sch::SchRecord::make<V::Blanket>(std::move(record));
}

std::vector<std::pair<std::int64_t, std::int64_t>> square() {
  return {{0, 0}, {10000000, 0}, {10000000, 10000000}, {0, 10000000}};
}

// The tests address the blanket as slot 1 and use slot 0 as one that holds no blanket. The family
// is set by hand before the rebuild.
std::unique_ptr<testing::TestPage> page_with(const BlanketSpec& spec) {
  auto page = testing::TestPage::make({});
  const Slot slot = page->add(blanket_record(spec));
  page->document.family[slot] = source_document::SourceFamily::Blanket;
  page->rebuild();
  return page;
}

std::vector<NativeIntPoint> points(std::initializer_list<NativeIntPoint> list) { return list; }

TEST(BlanketPainter, MarkerAndOutlineOfTheWinningCandidate) {
  struct Case {
    const char* name;
    BlanketSpec spec;
    std::vector<NativeIntPoint> outline;
    std::array<NativeIntPoint, 3> marker;
  };
  // In both square cases the winning marker square runs from (100000, 9100000) to (900000,
  // 9900000). In the thin case each candidate centre is 500000 above or below a vertex while the
  // outline is only 10 high, so the zero square remains and the tip falls at 0 - 100000.
  const std::vector<Case> cases = {
      {"expanded square", {square()},
       points({{0, 0}, {10000000, 0}, {10000000, 10000000}, {0, 10000000}}),
       {{{100000, 9100000}, {900000, 9100000}, {500000, 9800000}}}},
      {"collapsed square", {square(), true},
       points({{0, 9000000}, {0, 10000000}, {1000000, 10000000}, {1000000, 9000000}}),
       {{{100000, 9900000}, {900000, 9900000}, {500000, 9200000}}}},
      // No candidate centre lies inside a sliver: the marker stays at the origin.
      {"thin", {{{0, 0}, {50000000, 0}, {50000000, 10}}},
       points({{0, 0}, {50000000, 0}, {50000000, 10}}),
       {{{0, 0}, {0, 0}, {0, -100000}}}},
  };
  for (const Case& c : cases) {
    auto page = page_with(c.spec);
    auto prepared = prepare_blanket(page->document, page->view, 1);
    ASSERT_TRUE(prepared) << c.name << ": " << render_failure(prepared.error());
    EXPECT_EQ(prepared->outline, c.outline) << c.name;
    EXPECT_EQ(prepared->marker, c.marker) << c.name;
    EXPECT_EQ(prepared->collapsed, c.spec.collapsed) << c.name;
    EXPECT_TRUE(prepared->transparent) << c.name;
  }
}

TEST(BlanketPainter, InsideTestAtVerticesOnTheRay) {
  // A concave outline whose vertices meet the test rays exactly.
  const std::vector<NativeIntPoint> arrow{{0, 0}, {400, 0}, {400, 400}, {200, 200}, {0, 400}};
  struct Case {
    NativeIntPoint point;
    bool inside;
  };
  // For (200,300) the ray crosses the sloping side at x 300 and the right side at x 400, and two
  // crossings mean outside. For (-100,0) the left side ends on the ray, the next vertex is level
  // and the one after is at 400, the side the outline came from, so nothing toggles.
  for (const Case& c : std::initializer_list<Case>{
           {{100, 100}, true},
           {{200, 300}, false},   // the notch
           {{100, 200}, true},    // the ray passes the notch's vertex, which turns back
           {{-100, 400}, false},  // the ray touches both top vertices
           {{-100, 0}, false},    // along the bottom edge
           {{500, 100}, false},
       }) {
    EXPECT_EQ(blanket_contains(arrow, c.point), c.inside) << c.point.x << "," << c.point.y;
  }
}

// The winner is defined over all inside candidates; the painter tests them in the winner's order
// and stops at the first. Both must agree on any outline.
TEST(BlanketPainter, FirstInsideInWinnerOrderIsTheWinnerOfAll) {
  // The fixed seed repeats the same outlines on each run of a given build, so a failing round can
  // be reproduced.
  std::mt19937 random(68);
  // The range is small enough that the plain additions below cannot overflow, so they agree with
  // the painter's wrapping arithmetic.
  std::uniform_int_distribution<std::int32_t> coordinate(-3000000, 3000000);
  for (int round = 0; round < 300; ++round) {
    // Outlines have 3 to 8 points and may cross themselves.
    std::vector<NativeIntPoint> outline(3 + round % 6);
    for (auto& p : outline) p = {coordinate(random), coordinate(random)};
    std::optional<BlanketMarkerSquare> best;
    // Restated here because the painter's own table is private to its source file; the two must be
    // changed together, rows in the same order.
    const std::array<std::array<std::int32_t, 4>, 4> offsets{{{100000, -900000, 900000, -100000},
                                                              {-100000, -900000, -900000, -100000},
                                                              {-100000, 900000, -900000, 100000},
                                                              {100000, 900000, 900000, 100000}}};
    for (const NativeIntPoint& v : outline) {
      for (const auto& d : offsets) {
        const BlanketMarkerSquare s{{v.x + d[0], v.y + d[1]}, {v.x + d[2], v.y + d[3]}};
        if (!blanket_contains(outline, {(s.first.x + s.opposite.x) / 2, (s.first.y + s.opposite.y) / 2})) continue;
        // The `<=` lets a later candidate replace an equal earlier one, matching the painter's
        // sort, which puts the higher order first.
        if (!best || s.first.y > best->first.y || (s.first.y == best->first.y && s.first.x <= best->first.x)) best = s;
      }
    }
    EXPECT_EQ(blanket_marker_square(outline), best.value_or(BlanketMarkerSquare{})) << round;
  }
}

TEST(BlanketPainter, Colours) {
  struct Case {
    const char* name;
    BlanketSpec spec;
    bool masked;
    std::string expected;
  };
  // An unmasked blanket keeps its own two colours and gets white as the third, while a masked one
  // has a single dimmed colour in all three places.
  for (const Case& c : std::initializer_list<Case>{
           {"own", {square()}, false, "000000 00ffff ffffff"},
           {"masked", {square()}, true, "bfbfbf bfbfbf bfbfbf"},
           {"no colour", {square(), false, 0, std::nullopt}, false, "options Blanket color unavailable"},
           {"no area", {square(), false, 0, 0, std::nullopt}, false, "options Blanket area unavailable"},
       }) {
    auto page = page_with(c.spec);
    // The mask is read straight from the document when colours are asked for, so the page needs no
    // rebuild after this change.
    page->document.mask.masked[1] = c.masked ? 1 : 0;
    auto colors = blanket_colors(page->document, 1, 0xFFFFFF);
    std::string got;
    if (colors) {
      got = fmt::format("{:06x} {:06x} {:06x}", colors->line, colors->area, colors->third);
    } else {
      const auto* options = std::get_if<SourceRenderError::InvalidOptions>(&colors.error().kind);
      got = options != nullptr ? "options " + std::string(options->reason) : render_failure(colors.error());
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
  auto page = page_with({square()});
  // Slot 0 is refused by both functions, each with its own text, so an error shows which of them
  // stopped.
  EXPECT_EQ(render_failure(blanket_colors(page->document, 0, 0).error()), "source Blanket source differs");
  EXPECT_EQ(render_failure(prepare_blanket(page->document, page->view, 0).error()), "source Blanket source kind differs");
}

// Reduces a command to its kind, point count and colour, plus the dash style for lines. Only the
// first figure of a polygon command is counted, which is enough because the blanket painter puts
// one figure in each.
std::string describe(const paint_ir::PaintCommand& command) {
  if (const auto* lines = std::get_if<paint_ir::DrawLines>(&command.kind)) {
    return fmt::format("lines {} {} {}", lines->points_mil.size(), lines->stroke.color,
                       paint_ir::dash_style_wire_name(lines->stroke.dash_style));
  }
  if (const auto* polygons = std::get_if<paint_ir::DrawPolygons>(&command.kind)) {
    if (const auto* fill = std::get_if<paint_ir::PolygonFill>(&polygons->paint)) {
      return fmt::format("fill {} {}", polygons->figures_mil.front().size(), std::get<paint_ir::SolidBrush>(fill->brush).color);
    }
    const auto& stroke = std::get<paint_ir::StrokePaint>(polygons->paint).stroke;
    return fmt::format("outline {} {}", polygons->figures_mil.front().size(), stroke.color);
  }
  return "other";
}

TEST(BlanketPainter, OrdinaryPassByLineStyle) {
  struct Case {
    const char* name;
    BlanketSpec spec;
    std::vector<std::string> commands;
  };
  // Base white and outline black: the marker is a fifth of the way, 0x33.
  const std::vector<Case> cases = {
      {"solid", {square()}, {"outline 4 #000000ff", "outline 3 #333333ff"}},
      {"dashed", {square(), false, 1},
       {"lines 2 #000000ff dash", "lines 2 #000000ff dash", "lines 2 #000000ff dash", "lines 2 #000000ff dash",
        "outline 3 #333333ff"}},
      {"dash-dot drawn dotted, two points", {{{0, 0}, {5000000, 0}}, false, 3},
       {"lines 2 #000000ff dot", "lines 2 #000000ff dot", "outline 3 #333333ff"}},
      {"solid, two points: no outline figure", {{{0, 0}, {5000000, 0}}}, {"outline 3 #333333ff"}},
  };
  for (const Case& c : cases) {
    auto page = page_with(c.spec);
    auto prepared = prepare_blanket(page->document, page->view, 1);
    ASSERT_TRUE(prepared);
    PaintSink sink = painter_testing::painter_sink();
    auto colors = blanket_colors(page->document, 1, 0xFFFFFF);
    ASSERT_TRUE(colors);
    auto painted = paint_blanket(1, page->view, *prepared, *colors, sink);
    ASSERT_TRUE(painted) << c.name << ": " << render_failure(painted.error());
    std::vector<std::string> got;
    for (const auto& command : drawn_commands(sink)) got.push_back(describe(command));
    EXPECT_EQ(got, c.commands) << c.name;
    EXPECT_EQ(painter_testing::finish_and_validate(std::move(sink)), "") << c.name;
  }
  auto page = page_with({square()});
  auto prepared = prepare_blanket(page->document, page->view, 1);
  PaintSink sink = painter_testing::painter_sink();
  // A changed slot no longer matches the one being painted. The refusal comes before the colours
  // are used, so an empty set is enough.
  prepared->slot = 0;
  EXPECT_EQ(render_failure(paint_blanket(1, page->view, *prepared, {}, sink).error()),
            "source prepared Blanket slot differs");
}

TEST(BlanketPainter, FillCarriesItsAlpha) {
  auto page = page_with({square()});
  PaintSink sink = painter_testing::painter_sink();
  const std::vector<NativeIntPoint> outline{{0, 0}, {100000, 0}, {0, 100000}};
  ASSERT_TRUE(paint_blanket_fill(page->view, sink, outline, 0x0000FF, 125));
  // Two points enclose no area, so this call succeeds without adding a command and the count below
  // stays at one.
  ASSERT_TRUE(paint_blanket_fill(page->view, sink, std::span(outline).first(2), 0x0000FF, 255));
  const auto commands = drawn_commands(sink);
  ASSERT_EQ(commands.size(), 1u);
  // The lowest byte of the native colour is red, so 0x0000FF prints as ff0000, followed by the
  // alpha 125 as 7d.
  EXPECT_EQ(describe(commands[0]), "fill 3 #ff00007d");
}

TEST(BlanketPainter, MarkerColourIsAFifthOfTheWayFromTheDarker) {
  // The base is the lighter colour here and the outline the lighter one in the next line; both
  // results are counted up from the darker value. The differences are 13 and 12, and equal colours
  // come back unchanged.
  EXPECT_EQ(blanket_marker_color(0x00000D, 0x000000), 0x000003u);  // 2.6 rounds up
  EXPECT_EQ(blanket_marker_color(0x000000, 0x00000C), 0x000002u);  // 2.4 rounds down
  EXPECT_EQ(blanket_marker_color(0xFFFFFF, 0x000000), 0x333333u);
  EXPECT_EQ(blanket_marker_color(0x102030, 0x102030), 0x102030u);
}

TEST(BlanketPainter, PreparesOnlyTheBlanketFamilyInOrder) {
  auto page = testing::TestPage::make({V::Line});
  const Slot a = page->add(blanket_record({square()}));
  const Slot b = page->add(blanket_record({square(), true}));
  page->document.family[a] = page->document.family[b] = source_document::SourceFamily::Blanket;
  page->rebuild();
  // The order is deliberately not ascending and includes slot 1, which is not in the blanket
  // family. The result must follow this order and leave that slot out.
  const std::vector<Slot> order{b, 1, a};
  auto prepared = prepare_blankets(order, page->document, page->view);
  ASSERT_TRUE(prepared);
  ASSERT_EQ(prepared->size(), 2u);
  EXPECT_EQ((*prepared)[0].slot, b);
  EXPECT_EQ((*prepared)[1].slot, a);
}

}  // namespace
}  // namespace norvex::schematic
