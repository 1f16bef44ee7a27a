/*
 * Builds one text page by hand and paints its harness type labels through paint_harness_type_label
 * in a fixed order. The refusals and the hidden label come first and leave the shared sink empty,
 * so the single command found at the end can only belong to the formula label. Each case copies an
 * earlier label and changes just what it is about.
 */
#include "schematic/painters/source_harness_import/harness_type_label.hpp"

#include <gtest/gtest.h>

#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;

TEST(HarnessTypeLabel, ChecksItsOwnerAndFontAndDrawsFormulasGrey) {
  testing::TextPage text;
  const Slot connector = text.add("|RECORD=215|Location.X=0|Location.Y=100|XSize=40|YSize=30");
  const Slot type = text.add("|RECORD=217|Text=USB|FontID=1");
  const Slot stray = text.add("|RECORD=217|Text=X|FontID=1");
  // The owner index is filled by hand, so both lists are sized to the record count before any slot
  // is used as a subscript.
  auto& owners = text.page->document.index.owners;
  owners.resize(text.page->document.records.size());
  text.page->document.index.children.resize(text.page->document.records.size());
  owners[type] = source_document::OptionalSlot::of(connector);
  // Slot 0 is not the connector, so this label has an owner of the wrong kind.
  owners[stray] = source_document::OptionalSlot::of(0);
  const auto draw = [&](Slot s, HarnessTypeLabel label) {
    return text.paint(s, [&] { return paint_harness_type_label(s, text.page->view, label, *text.registry, text.sink); });
  };
  HarnessTypeLabel label;
  label.text = "USB";
  label.font_id = 1;
  label.anchor_box = {0, 0, 300000, 100000};
  EXPECT_EQ(draw(stray, label), "appearance 3 unqualified_native_harness_owner_context");
  HarnessTypeLabel no_font = label;
  no_font.font_id = 0;
  EXPECT_EQ(draw(type, no_font), "appearance 2 unqualified_native_harness_type_font0_sizing_context");
  // Copied from no_font, so font 0 is still set: the empty outcome shows that a hidden label
  // returns before the font is refused.
  HarnessTypeLabel hidden = no_font;
  hidden.hidden = true;
  EXPECT_EQ(draw(type, hidden), "");
  EXPECT_TRUE(drawn_commands(text.sink).empty());
  HarnessTypeLabel formula = label;
  formula.text = "=Type";
  // Two quarter turns are what the 180 degree rotation below comes from.
  formula.quarter_turns = formula.anchor_corner = 2;
  ASSERT_EQ(draw(type, formula), "");
  const auto drawn = drawn_commands(text.sink);
  ASSERT_EQ(drawn.size(), 1u);
  const auto& t = std::get<paint_ir::DrawText>(drawn[0].kind);
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(t.brush).color, "#808080ff");
  EXPECT_EQ(t.font.rotation_degree, 180.0);
}

}  // namespace
}  // namespace norvex::schematic
