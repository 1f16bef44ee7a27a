/*
 * Draws pins from record text through the real painter and compares the commands that reach the
 * sink. The fixture paints either one symbol alone, at the sheet origin, or a whole pin with its
 * options, and the tests turn the drawn points back into pin units. The sink is never emptied
 * within a test, so later counts include what earlier paints left there. The plain tests at both
 * ends check the pure helpers: line width, default symbol, float rounding and superscript anchor.
 */
#include "schematic/painters/source_pin_native/pin_painter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/pins/pin.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_pin_native/geometry/pin_symbol_shapes.hpp"
#include "schematic/painters/source_pin_native/text/pin_texts.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::render_outcome;

// A drawn point back in whole units relative to the origin, through the standard frame.
std::pair<double, double> units(const paint_ir::NumberList& mil) { return {mil[0] / 10.0, mil[1] / 10.0}; }

// An arc and a rounded rectangle are reduced to their centre, so comparing these points says
// nothing about radius, angles or size. A command of another kind gives an empty list.
std::vector<std::pair<double, double>> points_of(const paint_ir::PaintCommand& command) {
  std::vector<std::pair<double, double>> out;
  if (const auto* lines = std::get_if<paint_ir::DrawLines>(&command.kind)) {
    for (const auto& p : lines->points_mil) out.push_back(units(p));
  } else if (const auto* polygons = std::get_if<paint_ir::DrawPolygons>(&command.kind)) {
    // Only the first figure is read; at() throws if the command holds none.
    for (const auto& p : polygons->figures_mil.at(0)) out.push_back(units(p));
  } else if (const auto* arc = std::get_if<paint_ir::DrawArc>(&command.kind)) {
    out.push_back(units(arc->center_mil));
  } else if (const auto* rect = std::get_if<paint_ir::DrawRoundedRectangle>(&command.kind)) {
    // The centre is half the sum of two edges and a unit is 10 mil, hence the division by 20:
    // edges at -30 and 30 mil give 0.
    out.push_back({(rect->rect_mil[0] + rect->rect_mil[2]) / 20.0, (rect->rect_mil[1] + rect->rect_mil[3]) / 20.0});
  }
  return out;
}

// Fixture holding one page, its font registry and its sink. The last three members are references
// into `text`, so `text` has to be declared before them, and a test that assigns `registry`
// replaces the one the page itself uses.
class PinDrawing : public ::testing::Test {
 protected:
  Slot add(const std::string& fields) { return text.add("|RECORD=2" + fields); }
  const sch::Pin& pin(Slot s) { return *page->document.record(s)->get_if<sch::SchRecordVariant::Pin>(); }
  // The symbol drawn alone, straight into the sink, at the sheet origin.
  std::vector<paint_ir::PaintCommand> symbol(std::uint8_t number, std::uint8_t orientation, bool back_shift = false) {
    // The sink keeps the commands of earlier calls, so the count taken here marks where this
    // symbol's own commands begin.
    const std::size_t before = sink.commands().size();
    PinSymbolRequest request;
    request.view = &page->view;
    request.orientation = orientation;
    request.symbol = number;
    request.back_shift = back_shift;
    request.fill_color = 0xFFFCF8;
    request.destination = SymbolDestination{&sink, nullptr};
    auto extent = paint_pin_symbol(request);
    EXPECT_TRUE(extent.has_value()) << render_outcome(extent);
    EXPECT_EQ(extent->present, number != 0);
    return {sink.commands().begin() + static_cast<std::ptrdiff_t>(before), sink.commands().end()};
  }
  std::string paint(Slot s, PinPaintOptions options, std::optional<DeferredPinCommands>& deferred) {
    options.name_text = pin(s).name.value.view();
    // A designator text set by the test wins over the pin's own, which is how a test makes the two
    // differ; left empty, both are the same and no superscript follows.
    options.designator_text = options.designator_text.empty() ? pin(s).designator.value.view() : options.designator_text;
    return text.paint(s, [&] { return paint_native_pin(s, page->view, options, *registry, sink, deferred); });
  }

  testing::TextPage text;
  std::unique_ptr<testing::TestPage>& page = text.page;
  std::unique_ptr<FontRegistry>& registry = text.registry;
  PaintSink& sink = text.sink;
};

TEST(PinLine, ABusDesignatorThickensTheLine) {
  struct Case {
    std::string_view designator;
    std::int64_t width;
  };
  // Both brackets are needed but their order is not checked: "]x[" is thick, while "[" or "A]"
  // alone stays thin.
  const Case cases[] = {{"D[0..7]", 300000}, {"]x[", 300000}, {"[", 100000}, {"A]", 100000}, {"7", 100000}};
  for (const Case& c : cases) EXPECT_EQ(pin_line_width(c.designator), c.width) << c.designator;
}

TEST(PinLine, DefaultOuterSymbolsFollowTheElectricalType) {
  // With defaults on and no stored symbol, types 0, 1 and 2 give symbols 2, 34 and 33, and type 4
  // gives none. The last two cases show that the option can turn this off and that a stored symbol
  // takes precedence.
  EXPECT_EQ(pin_outer_symbol(0, 0, true), 2);
  EXPECT_EQ(pin_outer_symbol(0, 1, true), 34);
  EXPECT_EQ(pin_outer_symbol(0, 2, true), 33);
  EXPECT_EQ(pin_outer_symbol(0, 4, true), 0);
  EXPECT_EQ(pin_outer_symbol(0, 1, false), 0);
  EXPECT_EQ(pin_outer_symbol(5, 1, true), 5);
}

TEST_F(PinDrawing, ArrowSymbolsPointAtTheBodyAndMirrorOnTheLeft) {
  // Symbol 2 at orientation 0: the filled, then the outlined triangle.
  const auto two = symbol(2, 0);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<paint_ir::PolygonFill>(std::get<paint_ir::DrawPolygons>(two[0].kind).paint));
  EXPECT_TRUE(std::holds_alternative<paint_ir::StrokePaint>(std::get<paint_ir::DrawPolygons>(two[1].kind).paint));
  const std::vector<std::pair<double, double>> arrow = {{12, 2}, {6, 0}, {12, -2}};
  for (const auto& command : two) {
    const auto got = points_of(command);
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(got[i].first, arrow[i].first, 1e-3);
      EXPECT_NEAR(got[i].second, arrow[i].second, 1e-3);
    }
  }
  // The colour number holds red in its lowest byte: 0xFFFCF8 becomes f8, fc, ff, followed by an
  // opaque alpha of ff.
  EXPECT_EQ(std::get<paint_ir::PolygonFill>(std::get<paint_ir::DrawPolygons>(two[0].kind).paint).brush,
            solid_brush("#f8fcffff"));
  const auto thirty_three = symbol(33, 2);
  // At orientation 2 the along coordinate changes sign and the across one does not, so all x
  // values are negative here.
  const std::vector<std::pair<double, double>> mirrored = {{-12, 0}, {-6, 2}, {-6, -2}};
  const auto got = points_of(thirty_three.at(0));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i].first, mirrored[i].first, 1e-3);
    EXPECT_NEAR(got[i].second, mirrored[i].second, 1e-3);
  }
}

TEST_F(PinDrawing, TheDiscStartsItsCircleByOrientation) {
  // Orientations 0 and 1 share the start angle 90. The sweep is a full circle each time, so only
  // the start angle tells the orientations apart.
  const std::pair<std::uint8_t, double> starts[] = {{0, 90}, {1, 90}, {2, 0}, {3, 270}};
  for (const auto& [orientation, start] : starts) {
    const auto disc = symbol(1, orientation);
    ASSERT_EQ(disc.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<paint_ir::DrawRoundedRectangle>(disc[0].kind));
    const auto& circle = std::get<paint_ir::DrawArc>(disc[1].kind);
    EXPECT_DOUBLE_EQ(circle.start_degree, start) << int(orientation);
    EXPECT_DOUBLE_EQ(circle.sweep_degree, 360);
  }
}

TEST_F(PinDrawing, EverySymbolTurnsAndMirrorsWithItsPin) {
  // At orientation 1 a point (a, c) of orientation 0 lands at (-c, a), at 2 at (-a, c), at 3 at
  // (-c, -a): the across direction points up or left, never upside down.
  const auto expected = [](std::uint8_t o, std::pair<double, double> p) -> std::pair<double, double> {
    // For the point (12, 2) the three turns give (-2, 12), (-12, 2) and (-2, -12).
    switch (o) {
      case 1: return {-p.second, p.first};
      case 2: return {-p.first, p.second};
      case 3: return {-p.second, -p.first};
      default: return p;
    }
  };
  // Symbol 0 is included on purpose: it draws nothing, so both lists have to be empty at every
  // orientation.
  for (std::uint8_t s = 0; s <= 36; ++s) {
    if (s == 13 || s == 25) continue;  // given as sheet offsets per orientation
    const auto base = symbol(s, 0);
    for (std::uint8_t o = 1; o < 4; ++o) {
      const auto turned = symbol(s, o);
      ASSERT_EQ(turned.size(), base.size()) << int(s);
      for (std::size_t i = 0; i < base.size(); ++i) {
        // The kinds are compared before the points, because a filled disc and an arc both reduce
        // to a single centre and would otherwise pass for each other.
        ASSERT_EQ(turned[i].kind.index(), base[i].kind.index()) << int(s);
        const auto a = points_of(base[i]);
        const auto b = points_of(turned[i]);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
          const auto want = expected(o, a[k]);
          EXPECT_NEAR(b[k].first, want.first, 1e-3) << int(s) << " o" << int(o) << " #" << i << "." << k;
          EXPECT_NEAR(b[k].second, want.second, 1e-3) << int(s) << " o" << int(o) << " #" << i << "." << k;
        }
      }
    }
  }
}

TEST_F(PinDrawing, AnInputOutputPinDrawsItsDefaultSymbolShiftedTowardTheBody) {
  const Slot s = add("|Location.X=0|Location.Y=0|PinLength=30|Electrical=1|Designator=1");
  std::optional<DeferredPinCommands> deferred;
  ASSERT_EQ(paint(s, PinPaintOptions{}, deferred), "");
  // The outer symbol goes straight to the sink, so a pin without inner symbols leaves the deferred
  // slot unset.
  EXPECT_FALSE(deferred.has_value());
  const auto drawn = drawn_commands(sink);
  // The line, then symbol 34's two triangles, each filled and outlined, 6 units in.
  ASSERT_EQ(drawn.size(), 5u);
  // The designator "1" has no brackets, so the line is 100000 counts wide, which is one unit or 10
  // mil.
  EXPECT_NEAR(std::get<paint_ir::DrawLines>(drawn[0].kind).stroke.realized_width_mil, 10.0, 1e-6);
  // Each triangle gives a filled and an outlined command, so indices 1 and 3 are the fills of the
  // first and the second triangle.
  const auto first = points_of(drawn[1]);
  const auto second = points_of(drawn[3]);
  EXPECT_NEAR(first[0].first, 6, 1e-3);
  EXPECT_NEAR(first[1].first, 0, 1e-3);
  EXPECT_NEAR(second[0].first, 7, 1e-3);
  EXPECT_NEAR(second[2].first, 13, 1e-3);
}

TEST_F(PinDrawing, InnerSymbolsAreDeferredAndFlushedInAGroupOfTheirOwn) {
  // Symbol 3 as the inner edge, electrical type 4 (no default outer symbol).
  const Slot s = add("|Location.X=0|Location.Y=0|PinLength=30|Electrical=4|SymBol_InnerEdge=3");
  std::optional<DeferredPinCommands> deferred;
  ASSERT_EQ(paint(s, PinPaintOptions{}, deferred), "");
  ASSERT_TRUE(deferred.has_value());
  // Symbol 3 is a single polyline, so one command waits in the list while the sink holds only the
  // pin's line.
  EXPECT_EQ(deferred->size(), 1u);
  EXPECT_EQ(drawn_commands(sink).size(), 1u);  // the line only
  ASSERT_EQ(render_outcome(flush_deferred_pin_commands(*deferred, sink)), "");
  const auto& commands = sink.commands();
  // The flush adds exactly three commands at the end of the sink: group start, the polyline and
  // group end. They are read from the raw command list, since the group markers themselves are
  // under test.
  ASSERT_GE(commands.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<paint_ir::BeginGroup>(commands[commands.size() - 3].kind));
  EXPECT_TRUE(std::holds_alternative<paint_ir::DrawLines>(commands[commands.size() - 2].kind));
  EXPECT_TRUE(std::holds_alternative<paint_ir::EndGroup>(commands.back().kind));
  DeferredPinCommands empty;
  // The raw count would reveal even an empty pair of group markers.
  const std::size_t before = sink.commands().size();
  ASSERT_EQ(render_outcome(flush_deferred_pin_commands(empty, sink)), "");
  EXPECT_EQ(sink.commands().size(), before);
}

TEST_F(PinDrawing, HiddenPinsAndTheLineOnlyOption) {
  const Slot hidden = add("|Location.X=0|Location.Y=0|PinLength=30|PinConglomerate=4|Name=A|Designator=1");
  std::optional<DeferredPinCommands> deferred;
  ASSERT_EQ(paint(hidden, PinPaintOptions{}, deferred), "");
  // The value 4 hides the pin, so the paint succeeds but draws nothing until show_hidden is set.
  EXPECT_TRUE(drawn_commands(sink).empty());
  PinPaintOptions show;
  show.show_hidden = true;
  ASSERT_EQ(paint(hidden, show, deferred), "");
  // Line, the input arrow (filled and outlined), name and designator though both show flags
  // are clear.
  EXPECT_EQ(drawn_commands(sink).size(), 5u);
  PinPaintOptions line_only = show;
  line_only.line_only = true;
  // Counted after the two earlier paints, so the difference is the line alone: the line-only
  // option drops symbol, name and designator even though hidden pins are shown.
  const std::size_t before = drawn_commands(sink).size();
  ASSERT_EQ(paint(hidden, line_only, deferred), "");
  EXPECT_EQ(drawn_commands(sink).size(), before + 1);
}

TEST_F(PinDrawing, NegatedNameLettersGetOneBarEach) {
  const Slot s = add("|Location.X=0|Location.Y=0|PinLength=30|Electrical=4|PinConglomerate=8|Name=R\\E\\S\\E\\T\\");
  std::optional<DeferredPinCommands> deferred;
  ASSERT_EQ(paint(s, PinPaintOptions{}, deferred), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 7u);  // line, five bars, text
  for (std::size_t i = 1; i <= 5; ++i) EXPECT_TRUE(std::holds_alternative<paint_ir::DrawLines>(drawn[i].kind));
  EXPECT_EQ(std::get<paint_ir::DrawText>(drawn[6].kind).text, "RESET");
  // Here the backslash comes first and follows no letter. With the leading-backslash option off it
  // is only removed from the shown text.
  const Slot plain = add("|Location.X=0|Location.Y=0|PinLength=30|Electrical=4|PinConglomerate=8|Name=\\ABC");
  ASSERT_EQ(paint(plain, PinPaintOptions{}, deferred), "");
  const auto after = drawn_commands(sink);
  // Seven commands from the first pin plus the line and the text of this one.
  ASSERT_EQ(after.size(), 9u);  // line and text, no bar
  EXPECT_EQ(std::get<paint_ir::DrawText>(after.back().kind).text, "ABC");
}

TEST_F(PinDrawing, AnOwnDesignatorOfMorePartsIsAddedInParentheses) {
  // The pin's own designator has two comma-separated parts and the shown "12" has one; the unequal
  // counts bring out the superscript.
  const Slot s = add("|Location.X=0|Location.Y=0|PinLength=30|Electrical=4|PinConglomerate=16|Designator=A3,A4");
  PinPaintOptions options;
  options.designator_text = "12";
  std::optional<DeferredPinCommands> deferred;
  ASSERT_EQ(paint(s, options, deferred), "");
  auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(std::get<paint_ir::DrawText>(drawn[1].kind).text, "12");
  const auto& small = std::get<paint_ir::DrawText>(drawn[2].kind);
  EXPECT_EQ(small.text, "(A3,A4)");
  EXPECT_LT(small.font.size_mil, std::get<paint_ir::DrawText>(drawn[1].kind).font.size_mil);
  // One piece against one piece: nothing more under the component painter's policy.
  const Slot one = add("|Location.X=0|Location.Y=0|PinLength=30|Electrical=4|PinConglomerate=16|Designator=A3");
  ASSERT_EQ(paint(one, options, deferred), "");
  // Three commands from the first pin, then the line and "12" of this one. The default policy 1
  // stops at equal part counts.
  EXPECT_EQ(drawn_commands(sink).size(), 5u);
  options.equal_parts_policy = 2;
  EXPECT_EQ(paint(one, options, deferred), "appearance 2 unsupported_native_pin_designator_comparison");
}

// With its own designator font, the superscript takes two thirds of the font the options name:
// here the designator's custom font of size 30.
TEST_F(PinDrawing, ASuperscriptWithACustomDesignatorFontNeedsItsFontIndex) {
  // The table grows before the registry is built again from it, so that the record's font id 2
  // names the new entry.
  text.fonts.fonts.push_back(sch::FontEntry{});
  text.fonts.fonts.back().size = 30;
  registry = std::make_unique<FontRegistry>(FontRegistry::with_native_frame(text.fonts));
  const Slot s = add("|Location.X=0|Location.Y=0|PinLength=30|Electrical=4|PinConglomerate=16|Designator=A3,A4"
                     "|DesignatorFontMode=1|Designator_CustomFontID=2");
  PinPaintOptions options;
  options.designator_text = "12";
  std::optional<DeferredPinCommands> deferred;
  // A custom designator font without a superscript font index is refused, not drawn with a guessed
  // font.
  EXPECT_EQ(paint(s, options, deferred), "appearance 1 unsupported_native_pin_superscript_context");
  options.superscript_font_index = registry->native_font_identity(2);
  // Counted after the refused paint, so anything that attempt left in the sink does not enter the
  // difference of three: line, designator and superscript.
  const std::size_t before = drawn_commands(sink).size();
  ASSERT_EQ(paint(s, options, deferred), "");
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), before + 3);
  const auto& shown = std::get<paint_ir::DrawText>(drawn[before + 1].kind);
  const auto& small = std::get<paint_ir::DrawText>(drawn[before + 2].kind);
  EXPECT_EQ(shown.text, "12");
  EXPECT_EQ(small.text, "(A3,A4)");
  // Two thirds of size 30 is 20, hence the ratio.
  EXPECT_NEAR(small.font.size_mil / shown.font.size_mil, 20.0 / 30.0, 1e-6);
  // An index beyond the registered identities is refused before it is used for a lookup.
  options.superscript_font_index = 99;
  EXPECT_EQ(paint(s, options, deferred), "geometry unregistered raw native font identity");
}

TEST(PinNameAnchor, GoesThroughSinglePrecision) {
  // Near 100 million neighbouring floats are 8 apart, so 100000007 becomes 100000008. Just below
  // 2^31 they are 128 apart: 2147483583 still rounds down to 2147483520, while 2147483584 lies
  // halfway and rounds to 2^31, which no longer fits an int32.
  EXPECT_EQ(*pin_anchor_through_float(1, 100000007), 100000008);
  EXPECT_EQ(*pin_anchor_through_float(1, 2147483583), 2147483520);
  EXPECT_EQ(render_outcome(pin_anchor_through_float(1, 2147483584)),
            "appearance 1 unqualified_native_float_integer_cast");
}

TEST(PinSuperscript, SitsBesideTheShownDesignator) {
  // Shown 300000 wide and 100000 high, superscript 60000 high, at (0, 0).
  EXPECT_EQ(superscript_anchor({0, 0}, 0, false, 60000, 300000, 100000), (NativeIntPoint{500000, 40000}));
  EXPECT_EQ(superscript_anchor({0, 0}, 2, false, 60000, 300000, 100000), (NativeIntPoint{-500000, 40000}));
  EXPECT_EQ(superscript_anchor({0, 0}, 3, true, 60000, 300000, 100000), (NativeIntPoint{-500000, -360000}));
}

}  // namespace
}  // namespace norvex::schematic
