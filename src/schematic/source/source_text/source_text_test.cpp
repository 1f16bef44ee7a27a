/*
 * Checks how text is placed and emitted: boxes from a size, justification and quarter turns,
 * anchor points, text commands, and the bars over negated characters. The geometry tests call
 * plain functions and compare coordinates. The fixture tests realize a font in a registry, open a
 * root group in a sink, emit through both and read the commands back. Overbar expectations are
 * measured with the same registry, so they depend on no fixed glyph widths. Refusals are matched
 * by their reason text.
 */
#include "schematic/source/source_text/source_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using testing::refusal_reason;

TEST(JustifiedTextBox, JustificationsAndTurns) {
  // The box reaches 50 and 25 to each side of the anchor, so it is 100 by 50: the odd unit of 101
  // and 51 is lost.
  EXPECT_EQ(*justified_text_box(0, {1000, 2000}, {101, 51}, 4, 0), (IntRect{950, 1975, 1050, 2025}));
  // Unturned, justification 0 spans 0 to 100 by 0 to 50 from the anchor. A quarter turn takes (x,
  // y) to (-y, x), so the far corner (100, 50) lands on (-50, 100), and the box is stored with its
  // lesser corner first.
  EXPECT_EQ(*justified_text_box(0, {0, 0}, {100, 50}, 0, 1), (IntRect{-50, 0, 0, 100}));
  EXPECT_EQ(*justified_text_box(0, {0, 0}, {100, 50}, 8, 0), (IntRect{-100, -50, 0, 0}));
  EXPECT_EQ(*justified_text_box(0, {0, 0}, {100, 50}, 0, 2), (IntRect{-100, -50, 0, 0}));
  EXPECT_EQ(*justified_text_box(0, {0, 0}, {100, 50}, 0, 3), (IntRect{0, -100, 50, 0}));
  // Halves round to even: 2.5 to 2 and 3.5 to 4.
  EXPECT_EQ(*justified_text_box(0, {0, 0}, {2.5F, 3.5F}, 0, 0), (IntRect{0, 0, 2, 4}));
  EXPECT_EQ(refusal_reason(justified_text_box(0, {0, 0}, {1, 1}, 9, 0).error()), "invalid typed text justification");
  // 3e9 is past the largest 32-bit signed integer, 2147483647, so the width cannot be cast. The
  // slot, 7 here, travels inside the refusal.
  const auto huge = justified_text_box(7, {0, 0}, {3e9F, 1}, 0, 0);
  ASSERT_FALSE(huge);
  EXPECT_EQ(std::get<SourceRenderError::UnsupportedAppearance>(huge.error().kind).slot, 7U);
  EXPECT_EQ(refusal_reason(huge.error()), "unqualified_native_text_integer_cast");
  EXPECT_EQ(refusal_reason(justified_text_box(0, {0, 0}, {NAN, 1}, 0, 0).error()),
            "unqualified_native_text_integer_cast");
}

TEST(TextAnchors, CornersAndTurnedPoints) {
  const IntRect box{10, 20, 30, 40};
  EXPECT_EQ(rect_anchor_point(box, 2, true), (NativeIntPoint{30, 40}));
  EXPECT_EQ(rect_anchor_point(box, 2, false), (NativeIntPoint{10, 20}));
  EXPECT_EQ(rect_anchor_point(box, 1, false), (NativeIntPoint{30, 20}));
  EXPECT_EQ(rect_anchor_point(IntRect{30, 40, 10, 20}, 3, true), (NativeIntPoint{10, 40}));
  // The flag 8 shifts y by the height, giving (0, 100), and one quarter turn takes that to (-100,
  // 0).
  const TextPoint turned = text_anchor_point({0, 0}, {0, 100}, 8, 1);
  EXPECT_NEAR(turned.x, -100, 1e-9);
  EXPECT_NEAR(turned.y, 0, 1e-9);
  EXPECT_NE(turned.y, 0);  // the cosine of 90 degrees is not exactly 0
  EXPECT_EQ(text_anchor_point({10, 10}, {40, 20}, 6, 0), (TextPoint{-10, 10}));   // centre, top
  EXPECT_EQ(text_anchor_point({10, 10}, {40, 20}, 2 | 8, 0), (TextPoint{-30, 30}));  // right, bottom
  EXPECT_EQ(raised_anchor_point({5, 5}, 10, 0), (TextPoint{5, 15}));
  EXPECT_EQ(raised_anchor_point({5, 5}, 10, 1), text_anchor_point({5, 5}, {0, 10}, 8, 1));
}

// Holds a registry with one font and a sink with an open root group. The font table is declared
// before the registry, so it is destroyed after it. Commands pile up in the sink within a test,
// which is why the bar counts grow from draw to draw.
class TextEmission : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts.fonts.push_back(sch::FontEntry{});
    fonts.fonts.back().size = 10;
    registry = std::make_unique<FontRegistry>(FontRegistry::with_native_frame(fonts));
    font = *registry->realize_native_font(0, 1);
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  }
  paint_ir::DrawText prepared(std::string text) const {
    paint_ir::DrawText command;
    command.anchor_mil = {10, 20};
    command.text = std::move(text);
    command.brush = solid_brush("#000000ff");
    return command;
  }
  // The pointers lead into the sink's own commands, so the tests call this again after each
  // emission instead of keeping a result.
  std::vector<const paint_ir::DrawLines*> bars() const {
    std::vector<const paint_ir::DrawLines*> out;
    for (const auto& command : sink.commands()) {
      if (const auto* lines = std::get_if<paint_ir::DrawLines>(&command.kind)) out.push_back(lines);
    }
    return out;
  }
  // The x of a bar end in fine units.
  static double fine_x(const paint_ir::DrawLines& bar, std::size_t end) {
    const auto& frame = NativeShapeFrame::standard();
    // Undoes the frame's scaling from fine units to mils; rounding removes the floating-point
    // residue so that whole units compare equal.
    return std::round(bar.points_mil[end][0] * frame.divisor / frame.xx);
  }

  sch::FontTable fonts;
  std::unique_ptr<FontRegistry> registry;
  FontIdentityId font = 0;
  PaintSink sink = testing::test_sink();
};

TEST_F(TextEmission, EmitsWithTheRegistryFontAndPinsIt) {
  const FontFrame frame = *registry->font_frame(font, 0, 0);
  ASSERT_TRUE(emit_text(0, font, frame, prepared("Title"), *registry, sink));
  const auto& text = std::get<paint_ir::DrawText>(sink.commands().back().kind);
  EXPECT_EQ(text.text, "Title");
  EXPECT_EQ(text.font.family, "Times New Roman");
  EXPECT_EQ(text.font.size_mil, frame.size_mil);
  EXPECT_EQ(registry->font_info(font)->pinned_frame, frame);
  // Refusals come before any font work: the identity 1 was never realized.
  paint_ir::DrawText three = prepared("x");
  three.anchor_mil = {1, 2, 3};
  EXPECT_EQ(refusal_reason(emit_text(0, 1, frame, three, *registry, sink).error()), "invalid prepared text anchor");
  paint_ir::DrawText fixed = prepared("x");
  fixed.font.fixed_device_size_px = 12;
  EXPECT_EQ(refusal_reason(emit_text(4, 1, frame, fixed, *registry, sink).error()),
            "unqualified_fixed_device_text_creation");
  // With nothing wrong in the command itself, the same identity now gets as far as the font lookup
  // and fails there. This shows that the two refusals above were chosen before that lookup.
  EXPECT_EQ(refusal_reason(emit_text(0, 1, frame, prepared("x"), *registry, sink).error()),
            "unregistered original FontInfo");
}

TEST_F(TextEmission, TextCommandCostAddsTheTextUnits) {
  const PaintCost font_units = *registry->paint_font_cost(font);
  const paint_ir::Brush brush = solid_brush("#000000ff");
  const PaintCost short_cost = *text_command_cost("ab", font_units, brush, std::nullopt, {});
  const PaintCost long_cost = *text_command_cost("abcd", font_units, brush, std::nullopt, {});
  // Only the difference is tested, since the font and brush may add units of their own: four
  // characters against two leave 2.
  EXPECT_EQ(long_cost.utf16_units, short_cost.utf16_units + 2);
  EXPECT_EQ(short_cost.commands, 1U);
}

TEST_F(TextEmission, OverbarsOverNegatedCharacters) {
  const OverbarPlacement placement{0, {0, 0}, 0};
  const auto draw = [&](std::u16string raw, std::u16string display) {
    return emit_text_overbars(3, NativeShapeFrame::standard(), font, 0, raw, display, placement,
                              "unqualified_native_port_measurement_cast", *registry, sink);
  };
  // A, backslash, B: one bar over A, measured with more text following.
  ASSERT_TRUE(draw(u"A\\B", u"AB"));
  ASSERT_EQ(bars().size(), 1U);
  // The last argument says that more text follows. Widths are truncated because the bar ends lie
  // on whole fine units.
  const double a_open = std::trunc(registry->measure_text(0, font, u"A", true)->width);
  EXPECT_EQ(fine_x(*bars()[0], 0), a_open);
  EXPECT_EQ(fine_x(*bars()[0], 1), 0);
  // A, B, backslash: one bar over B, the text ending there.
  ASSERT_TRUE(draw(u"AB\\", u"AB"));
  ASSERT_EQ(bars().size(), 2U);
  const double ab_closed = std::trunc(registry->measure_text(0, font, u"AB", false)->width);
  const double b_closed = std::trunc(registry->measure_text(0, font, u"B", false)->width);
  EXPECT_EQ(fine_x(*bars()[1], 0), ab_closed);
  // The left end is the prefix's width less the character's own, each truncated before the
  // subtraction.
  EXPECT_EQ(fine_x(*bars()[1], 1), ab_closed - b_closed);
  // A leading backslash negates nothing; two after one letter draw a bar over it twice, the
  // first with more text following, the second at the text's end.
  ASSERT_TRUE(draw(u"\\A", u"A"));
  EXPECT_EQ(bars().size(), 2U);
  ASSERT_TRUE(draw(u"A\\\\", u"A"));
  ASSERT_EQ(bars().size(), 4U);
  EXPECT_EQ(fine_x(*bars()[2], 0), a_open);
  EXPECT_EQ(fine_x(*bars()[3], 0), std::trunc(registry->measure_text(0, font, u"A", false)->width));
  EXPECT_EQ(fine_x(*bars()[3], 1), 0);
  EXPECT_EQ(bars()[2]->stroke.miter_limit, 1000);
}

TEST_F(TextEmission, OverbarWidthsEqualMeasuringEachPrefix) {
  // Every character negated: each bar's right end is the width of its prefix.
  const std::u16string display = u"WAVE_To_RESET";
  std::u16string raw;
  for (const char16_t c : display) (raw += c) += u'\\';
  // With x after the last backslash, each negated character has text following it, so each prefix
  // is measured with the flag set. The raw string has 13 * 2 + 1 = 27 characters, the shown one
  // 14.
  raw += u'x';
  const std::u16string shown = display + u"x";
  ASSERT_TRUE(emit_text_overbars(0, NativeShapeFrame::standard(), font, 0, raw, shown, {0, {0, 0}, 0},
                                 "unqualified_native_port_measurement_cast", *registry, sink));
  ASSERT_EQ(bars().size(), display.size());
  for (std::size_t k = 0; k < display.size(); ++k) {
    const double prefix = std::trunc(registry->measure_text(0, font, shown.substr(0, k + 1), true)->width);
    EXPECT_EQ(fine_x(*bars()[k], 0), prefix) << k;
  }
}

TEST_F(TextEmission, OverbarFrameIsCheckedBeforeAnyBar) {
  NativeShapeFrame sheared = NativeShapeFrame::standard();
  // The same text draws one bar in the standard frame, so the empty list at the end shows that the
  // frame is checked first. The refusal names the frame, not the reason the caller passed.
  sheared.xy = 0.5;
  const auto refused = emit_text_overbars(2, sheared, font, 0, u"A\\B", u"AB", {0, {0, 0}, 0},
                                          "unqualified_netlabel_negation_text_cast", *registry, sink);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refusal_reason(refused.error()), "unsupported_native_shape_frame");
  EXPECT_TRUE(bars().empty());
}

TEST_F(TextEmission, OverbarMeasurementBeyondIntegersTakesTheCallersReason) {
  sch::FontTable huge_fonts;
  huge_fonts.fonts.push_back(sch::FontEntry{});
  huge_fonts.fonts.back().size = 32767;
  FontRegistry huge = FontRegistry::with_native_frame(huge_fonts);
  const FontIdentityId id = *huge.realize_native_font(0, 1);
  ASSERT_GT(huge.measure_text(0, id, u"AB", false)->height, 2147483647.0F);
  const auto refused = emit_text_overbars(9, NativeShapeFrame::standard(), id, 0, u"A\\B", u"AB", {0, {0, 0}, 8},
                                          "unqualified_netlabel_negation_text_cast", huge, sink);
  ASSERT_FALSE(refused);
  // The reason is the very text passed in, so callers that pass different texts get refusals that
  // can be told apart.
  EXPECT_EQ(refusal_reason(refused.error()), "unqualified_netlabel_negation_text_cast");
  EXPECT_TRUE(bars().empty());
}

}  // namespace
}  // namespace norvex::schematic
