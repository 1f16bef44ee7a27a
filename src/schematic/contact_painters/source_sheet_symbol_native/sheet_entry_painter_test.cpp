/*
 * Paints single entries and fields on a test page and checks the commands they leave in the sink.
 * EntryDrawing keeps one sheet symbol and adds a new entry under it for each draw, so slots, and
 * the slots named in refusals, count up within a test. The field test paints SheetName records
 * directly, without a symbol.
 */
#include "schematic/contact_painters/source_sheet_symbol_native/sheet_entry_painter.hpp"

#include <gtest/gtest.h>

#include <string>

#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;

class EntryDrawing : public ::testing::Test {
 protected:
  void SetUp() override { symbol = text.add("|RECORD=15|Location.X=0|Location.Y=0|XSize=40|YSize=30"); }
  // The entry under the symbol, its owner set as the import's checked ownership has it.
  std::string draw(const std::string& fields, bool harness = false) {
    // The test's fields come after Side and ArrowKind, so every entry drawn here is a Triangle on
    // side 0.
    const Slot entry = text.add("|RECORD=16|Side=0|ArrowKind=Triangle" + fields);
    auto& owners = text.page->document.index.owners;
    // The painter refuses an entry whose owner is not the getter's symbol, so the table is grown
    // and filled for each new slot.
    owners.resize(text.page->document.records.size());
    owners[entry] = source_document::OptionalSlot::of(symbol);
    SheetEntryPaints paints = sheet_entry_paints(0, 0xFFFFFF, 0);
    paints.harness = harness;
    const SheetEntryGetter getter{entry, symbol, {0, 0}, 0};
    return text.paint(entry, [&] { return paint_sheet_entry(getter, text.page->view, paints, *text.registry, text.sink); });
  }
  testing::TextPage text;
  Slot symbol = 0;
};

TEST_F(EntryDrawing, ShapeThenNameWithBarsBeforeIt) {
  ASSERT_EQ(draw("|TextStyle=Full|Name=R\\ST\\|TextFontID=1"), "");
  const auto drawn = drawn_commands(text.sink);
  ASSERT_EQ(drawn.size(), 5u);  // fill, outline, two bars, text
  EXPECT_TRUE(std::holds_alternative<paint_ir::DrawPolygons>(drawn[0].kind));
  EXPECT_TRUE(std::holds_alternative<paint_ir::DrawLines>(drawn[2].kind));
  const auto& name = std::get<paint_ir::DrawText>(drawn[4].kind);
  EXPECT_EQ(name.text, "RST");
  // A Triangle entry's name begins 13 units in from the connection point.
  EXPECT_NEAR(name.anchor_mil[0], 130.0, 1e-2);
}

TEST_F(EntryDrawing, AHarnessEntryDrawsItsTintedCopyFirst) {
  ASSERT_EQ(draw("|TextStyle=Full|Name=", true), "");
  // Two shapes of fill and outline each; the empty name adds no command.
  EXPECT_EQ(drawn_commands(text.sink).size(), 4u);
}

TEST_F(EntryDrawing, OnlyTheFullTextStyleIsDrawn) {
  EXPECT_EQ(draw("|TextStyle=Prefix|Name=A"), "appearance 2 unqualified_native_sheet_entry_display_negation");
  // The spelling is compared with its case. The symbol has slot 1, so these two entries are 2 and
  // 3.
  EXPECT_EQ(draw("|TextStyle=full|Name=A"), "appearance 3 unqualified_native_sheet_entry_display_negation");
}

TEST(SheetSymbolFields, HiddenFormulaMirroredAndOrientation) {
  testing::TextPage text;
  const auto draw = [&](const std::string& fields) {
    const Slot s = text.add("|RECORD=32|Location.X=10|Location.Y=10|FontID=1" + fields);
    return text.paint(s, [&] { return paint_sheet_symbol_field(s, text.page->view, 0, *text.registry, text.sink); });
  };
  // The same text is accepted while hidden and refused once shown.
  EXPECT_EQ(draw("|Text==X|IsHidden=T"), "");
  EXPECT_EQ(draw("|Text==X"), "appearance 2 unqualified_native_sheet_field_display_context");
  EXPECT_EQ(draw("|Text=X|IsMirrored=T"), "appearance 3 unqualified_native_sheet_field_display_context");
  EXPECT_EQ(draw("|Text="), "");
  EXPECT_TRUE(drawn_commands(text.sink).empty());
  // An equals sign inside the text is no formula, and orientation 3 is three quarter turns.
  EXPECT_EQ(draw("|Text=A=B|Orientation=3"), "");
  const auto drawn = drawn_commands(text.sink);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(std::get<paint_ir::DrawText>(drawn[0].kind).font.rotation_degree, 270.0);
}

}  // namespace
}  // namespace norvex::schematic
