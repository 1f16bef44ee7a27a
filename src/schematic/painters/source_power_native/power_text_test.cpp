/*
 * Draws short labels through emit_power_text on a page made from one power port record and checks
 * the bars, text and anchor that result. The fixture opens a root group and a source group in the
 * sink before a test draws, and draw returns an empty string on success. Commands pile up in the
 * sink within a test, so later counts include earlier draws.
 */
#include "schematic/painters/source_power_native/power_text.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "sch/kind_fields/font_table.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;
using painter_testing::render_outcome;

class PowerTextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    page = testing::TestPage::make({sch::SchRecordVariant::PowerPort});
    fonts.fonts.push_back(sch::FontEntry{});
    fonts.fonts.back().size = 10;
    registry = std::make_unique<FontRegistry>(FontRegistry::with_native_frame(fonts));
    font = *realize_power_font(1, 1, *registry);
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
    ASSERT_TRUE(begin_source_group(1, page->view.source_links, view_slot_count(page->view), sink));
  }
  std::string draw(std::string_view text, bool whole, std::uint32_t mode = 0) {
    // The colour keeps red in its low byte, so 0x0000FF is expected back as #ff0000ff.
    return render_outcome(emit_power_text(1, page->view, {text, 0x0000FF, whole}, {1000000, 1000000}, mode, font,
                                          *registry, sink));
  }
  std::size_t bars() const {
    std::size_t n = 0;
    for (const auto& command : drawn_commands(sink)) n += std::holds_alternative<paint_ir::DrawLines>(command.kind);
    return n;
  }
  // Searches from the newest command backwards, so it finds the text of the latest successful
  // draw, or null when there is none.
  const paint_ir::DrawText* last_text() const {
    const auto drawn = drawn_commands(sink);
    for (auto it = sink.commands().rbegin(); it != sink.commands().rend(); ++it) {
      if (const auto* text = std::get_if<paint_ir::DrawText>(&it->kind)) return text;
    }
    return nullptr;
  }

  std::unique_ptr<testing::TestPage> page;
  sch::FontTable fonts;
  std::unique_ptr<FontRegistry> registry;
  FontIdentityId font = 0;
  PaintSink sink = testing::test_sink();
};

TEST_F(PowerTextDrawing, ABackslashAfterALetterDrawsOneBarThenTheText) {
  ASSERT_EQ(draw("A\\B", false), "");
  EXPECT_EQ(bars(), 1u);
  const auto drawn = drawn_commands(sink);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<paint_ir::DrawLines>(drawn[0].kind));
  const auto& text = std::get<paint_ir::DrawText>(drawn[1].kind);
  EXPECT_EQ(text.text, "AB");
  EXPECT_EQ(std::get<paint_ir::SolidBrush>(text.brush).color, "#ff0000ff");
  EXPECT_EQ(text.source, page->view.source_links[1]);
  // The bar spans the first letter: it ends where the letter ends, above the anchor line.
  const auto& bar = std::get<paint_ir::DrawLines>(drawn[0].kind);
  // The segment is emitted from its right end, so point 0 has the larger x. For the first letter
  // the prefix and the last character are the same width, which puts the left end back on the
  // text's anchor.
  EXPECT_GT(bar.points_mil[0][0], bar.points_mil[1][0]);
  EXPECT_NEAR(bar.points_mil[1][0], text.anchor_mil[0], 1e-3);
}

TEST_F(PowerTextDrawing, LeadingBackslashesAndEmptyTexts) {
  ASSERT_EQ(draw("\\\\", false), "");
  ASSERT_EQ(draw("", false), "");
  EXPECT_TRUE(drawn_commands(sink).empty());
  // Without whole_overline a leading backslash has no character before it and gives no bar; with
  // it, the text is treated as "A\B\" and gets two.
  ASSERT_EQ(draw("\\AB", false), "");
  EXPECT_EQ(bars(), 0u);
  ASSERT_EQ(draw("\\AB", true), "");
  EXPECT_EQ(bars(), 2u);
  EXPECT_EQ(last_text()->text, "AB");
}

TEST_F(PowerTextDrawing, TheModeShiftsAndRaisesTheText) {
  ASSERT_EQ(draw("AB", false, 0), "");
  const double plain_x = last_text()->anchor_mil[0];
  const double plain_y = last_text()->anchor_mil[1];
  ASSERT_EQ(draw("AB", false, 2), "");
  const double left = last_text()->anchor_mil[0];
  // These bits halve the shift and add the raise, since the low half is 14.
  ASSERT_EQ(draw("AB", false, 2 | 4 | 8), "");
  EXPECT_LT(left, last_text()->anchor_mil[0]);
  EXPECT_LT(last_text()->anchor_mil[0], plain_x);
  EXPECT_NEAR(plain_x - last_text()->anchor_mil[0], (plain_x - left) / 2, 1e-3);
  EXPECT_GT(last_text()->anchor_mil[1], plain_y);
  // "X" has no backslash, so no bars are tried and slot 9 runs on to the source link check. The
  // first word of the expected string is added by render_outcome.
  EXPECT_EQ(render_outcome(emit_power_text(9, page->view, {"X", 0, false}, {0, 0}, 0, font, *registry, sink)),
            "source source link slot is outside the view");
}

}  // namespace
}  // namespace norvex::schematic
