/*
 * Paints IEEE symbol records on a text page and compares the outcome text, the number of commands
 * and a few mapped points. One test walks through accepted and refused symbols on a shared page;
 * the other checks that a scale of 20 doubles the shape but not its line width. Expected positions
 * are in mils.
 */
#include "schematic/painters/source_ieee_native/ieee_symbol.hpp"

#include <gtest/gtest.h>

#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;

TEST(IeeeSymbols, TheScaleWitnessIsNeededOffTheTrustedCase) {
  struct Case {
    std::string fields;
    std::string outcome;
    std::size_t commands;
  };
  // The number in a refusal is the record's slot, which here equals the case's place in this list
  // counted from 1. Inserting or moving a case therefore changes the expected texts after it.
  const Case cases[] = {
      {"|Symbol=2|ScaleFactor=10", "", 2},
      {"|Symbol=2|Orientation=1|ScaleFactor=10", "", 2},  // the stored RECORD "3" vouches for it
      {"|Symbol=27|ScaleFactor=10", "", 1},
      {"|Symbol=2", "appearance 4 unqualified_native_standalone_ieee_transform", 0},
      {"|Symbol=27|ScaleFactor=0", "appearance 5 unqualified_native_standalone_ieee_transform", 0},
      {"|Symbol=5|ScaleFactor=10", "appearance 6 unqualified_native_standalone_ieee_symbol", 0},
      {"|Symbol=0", "", 0},
  };
  testing::TextPage text;
  for (const Case& c : cases) {
    // The sink keeps the commands of earlier cases, so each case is judged by the difference.
    const std::size_t before = drawn_commands(text.sink).size();
    const Slot s = text.add("|RECORD=3|Location.X=10|Location.Y=10" + c.fields);
    EXPECT_EQ(text.paint(s, [&] { return paint_native_ieee_symbol(s, text.page->view, 0x0000FF, text.sink); }), c.outcome)
        << c.fields;
    EXPECT_EQ(drawn_commands(text.sink).size() - before, c.commands) << c.fields;
  }
  const auto drawn = drawn_commands(text.sink);
  // Each arrow pushes its fill and then its outline, so drawn[0] is the first arrow's fill and
  // drawn[2] the second's.
  const auto& fill = std::get<paint_ir::DrawPolygons>(drawn[0].kind);
  EXPECT_EQ(std::get<paint_ir::PolygonFill>(fill.paint).brush, solid_brush("#f8fcffff"));
  // Orientation 1 turns the arrow's (1200000, 800000) to (-800000, 1200000) about the anchor.
  const auto& turned = std::get<paint_ir::DrawPolygons>(drawn[2].kind).figures_mil.at(0);
  // Location 10 lies at 100 mil, and the turned offset of -800000 by 1200000 is -80 by 120 mil.
  EXPECT_NEAR(turned[0][0], 100 - 80, 1e-2);
  EXPECT_NEAR(turned[0][1], 100 + 120, 1e-2);
}

TEST(IeeeSymbols, AScaleOfTwentyDoublesTheOffsets) {
  testing::TextPage text;
  const Slot s = text.add("|RECORD=3|Location.X=0|Location.Y=0|Symbol=27|ScaleFactor=20|LineWidth=1");
  ASSERT_EQ(text.paint(s, [&] { return paint_native_ieee_symbol(s, text.page->view, 0, text.sink); }), "");
  const auto drawn = drawn_commands(text.sink);
  const auto& lines = std::get<paint_ir::DrawLines>(drawn.at(0).kind);
  EXPECT_NEAR(lines.points_mil[2][0], 800.0, 1e-2);  // the tip (4000000, 0) at twice the distance
  // The pen of 100000 is halved to 50000 for scale 2 and doubled again, so the width equals that
  // of an unscaled symbol.
  EXPECT_NEAR(lines.stroke.transformed_width_mil, 2 * 50000 * 0.0006399999838322401 / 6.399999838322401, 1e-4);
}

}  // namespace
}  // namespace norvex::schematic
