/*
 * Checks the text layout from the outside: the inner box by its numbers, and drawing by the
 * commands that end up in a paint sink. The fixture holds one page, one sink and one font, and the
 * sink keeps the commands of earlier draws within a test, so later checks count from what was
 * there before. Word wrap is compared with a slow second implementation, and the prefix widths
 * that it rests on are compared with single measurements on real fonts.
 */
#include "schematic/painters/source_textframe_native/text_frame.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "core/utf16.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"
#include "schematic/painters/source_nontext_native/text_page_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::drawn_commands;

// The second case swaps the corners and must give the same box. In the third, twice the margin is
// 600000 against a height of 400000, so the height is cut to 0, while the width still has 400000
// left.
TEST(FrameTextBox, TakesTheMarginOffEverySide) {
  EXPECT_EQ(frame_text_box(0, 0, 1000000, 400000, 100000), (InnerTextBox{100000, 300000, 800000, 200000}));
  EXPECT_EQ(frame_text_box(1000000, 400000, 0, 0, 100000), (InnerTextBox{100000, 300000, 800000, 200000}));
  // A margin past half the box starts the text at its vertical centre.
  EXPECT_EQ(frame_text_box(0, 0, 1000000, 400000, 300000), (InnerTextBox{300000, 200000, 400000, 0}));
}

class FrameTextDrawing : public ::testing::Test {
 protected:
  // The record supplies a valid slot for refusals and source links. Its corners do not matter to
  // the drawing tests, since each of them passes its own box to paint_frame_text.
  void SetUp() override {
    slot = text.add("|RECORD=28|Location.X=0|Location.Y=0|Corner.X=100|Corner.Y=40");
    font = *text.registry->realize_font(slot, text.registry->native_font_identity(1));
  }
  // Gives an empty string on success and otherwise the refusal as text. There is no literal
  // context unless settings carries one, so shown may be any string and need not belong to the
  // record.
  std::string draw(std::u16string_view shown, FrameTextSettings settings, InnerTextBox box) {
    return text.paint(slot, [&] {
      return paint_frame_text(shown, settings, box, text.page->view, 0, FrameFontContext{text.registry.get(), slot, font},
                              text.sink);
    });
  }
  // Returns the text of every text command so far, over all draws of the test, in drawing order.
  std::vector<std::string> drawn_texts() const {
    std::vector<std::string> out;
    for (const auto& c : drawn_commands(text.sink)) {
      if (const auto* t = std::get_if<paint_ir::DrawText>(&c.kind)) out.push_back(t->text);
    }
    return out;
  }
  // Uses the printed measure, not the laid-out one that the wrap uses, so the two may differ a
  // little. A test that takes its box width from here must hold either way.
  std::int32_t width(std::u16string_view run) {
    return static_cast<std::int32_t>(text.registry->measure_text(slot, font, run, false)->width);
  }

  testing::TextPage text;
  Slot slot = 0;
  FontIdentityId font = 0;
};

TEST_F(FrameTextDrawing, ThreeTabPiecesWithAClipGiveNineCommands) {
  FrameTextSettings settings;
  settings.clip_to_rect = true;
  // Two tabs make three pieces, and each gets its own push, text and pop, which makes nine
  // commands.
  ASSERT_EQ(draw(u"a\tb\tc", settings, {0, 4000000, 8000000, 4000000}), "");
  const auto& commands = text.sink.commands();
  std::vector<std::size_t> kinds;
  for (const auto& c : commands) {
    if (std::holds_alternative<paint_ir::PushClip>(c.kind)) kinds.push_back(0);
    if (std::holds_alternative<paint_ir::DrawText>(c.kind)) kinds.push_back(1);
    if (std::holds_alternative<paint_ir::PopClip>(c.kind)) kinds.push_back(2);
  }
  EXPECT_EQ(kinds, (std::vector<std::size_t>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
  // Each piece starts at a tab stop: the pen moves right.
  std::vector<double> x;
  for (const auto& c : commands) {
    if (const auto* t = std::get_if<paint_ir::DrawText>(&c.kind)) x.push_back(t->anchor_mil[0]);
  }
  ASSERT_EQ(x.size(), 3u);
  EXPECT_LT(x[0], x[1]);
  EXPECT_LT(x[1], x[2]);
}

// The bad unit is on the second line. The first line must stay in the sink, since pieces are
// checked as they are drawn and nothing is rolled back.
TEST_F(FrameTextDrawing, RefusesALoneSurrogateWhenItsPieceIsDrawn) {
  const std::u16string lone = std::u16string(u"ok\n") + char16_t(0xD800);
  EXPECT_EQ(draw(lone, {}, {0, 4000000, 8000000, 4000000}),
            "appearance 1 unrepresentable_textframe_utf16");
  EXPECT_EQ(drawn_texts(), (std::vector<std::string>{"ok"}));
}

TEST_F(FrameTextDrawing, WrapsAfterTheBlankThatFits) {
  FrameTextSettings wrap;
  wrap.word_wrap = true;
  // The box is about as wide as "ab c", so the cut falls inside or just before "cd" and goes back
  // to the blank at index 2. The result is the same if the laid-out width is slightly above or
  // below the printed one.
  ASSERT_EQ(draw(u"ab cd", wrap, {0, 4000000, width(u"ab c"), 4000000}), "");
  EXPECT_EQ(drawn_texts(), (std::vector<std::string>{"ab ", "cd"}));
}

TEST_F(FrameTextDrawing, LineFeedsAndClippingToAnEmptyBox) {
  FrameTextSettings plain;
  // The final line feed adds no line, so only a and b are drawn.
  ASSERT_EQ(draw(u"a\n\nb\n", plain, {0, 4000000, 8000000, 4000000}), "");
  const auto drawn = drawn_commands(text.sink);
  ASSERT_EQ(drawn.size(), 2u);
  // The empty line between takes one line height: b sits two lines below a.
  const double step = std::get<paint_ir::DrawText>(drawn[0].kind).anchor_mil[1] -
                      std::get<paint_ir::DrawText>(drawn[1].kind).anchor_mil[1];
  // Box units are ten thousandths of a mil, hence the division. The tolerance of one mil leaves
  // room for the line height being truncated and for rounding in the page mapping.
  EXPECT_NEAR(step, 2 * *text.registry->native_font_size(font) / 10000.0, 1.0);
  FrameTextSettings clipped;
  clipped.clip_to_rect = true;
  // The height of 0 stops the loop before its first line. The count stays at the two commands of
  // the first draw.
  ASSERT_EQ(draw(u"c", clipped, {0, 4000000, 8000000, 0}), "");
  EXPECT_EQ(drawn_commands(text.sink).size(), 2u);
}

TEST_F(FrameTextDrawing, EscapedFormulasLoseTheirSlashWithoutAContext) {
  // Three tokens are found. The two that start with a slash lose it, even in the middle of a word
  // as in a/=b, and =Name stays unevaluated.
  ASSERT_EQ(draw(u"x /=Title and =Name a/=b", {}, {0, 4000000, 8000000, 4000000}), "");
  EXPECT_EQ(drawn_texts(), (std::vector<std::string>{"x =Title and =Name a=b"}));
}

// The lines of the wrap as the layout describes them, every width measured on its own as the
// layout measures it.
std::vector<std::u16string> reference_wrap(FontRegistry& registry, Slot slot, FontIdentityId font,
                                           std::u16string_view text, std::int32_t iw) {
  // Measures a run as a whole without tab stops, so this reference holds only for text without
  // tabs.
  const auto w = [&](std::u16string_view run) {
    return static_cast<std::int32_t>(registry.measure_laid_out_text(slot, font, run)->width);
  };
  const auto blank = [](char16_t u) { return u == u' ' || u == u'\t'; };
  std::vector<std::u16string> lines;
  std::u16string_view r = text;
  while (!r.empty()) {
    const std::size_t L = r.size();
    // Accepts the rest as soon as its whole width fits, even if a shorter prefix was wider.
    // walk_fit would break the line there, so the two agree only where no such prefix occurs.
    if (w(r) <= iw) {
      lines.emplace_back(r);
      break;
    }
    std::size_t k = L;
    if (L == 1 || w(r.substr(0, 1)) >= iw) {
      k = 1;
    } else {
      // Starts at two units because the single unit was settled above. The first prefix to reach
      // the width decides: an exact fit keeps all n units, a wider one drops the last.
      for (std::size_t n = 2; n <= L; ++n) {
        const std::int32_t pw = w(r.substr(0, n));
        if (pw >= iw) {
          k = pw > iw ? n - 1 : n;
          break;
        }
      }
    }
    if (k < L && blank(r[k])) ++k;
    if (k >= L) {
      lines.emplace_back(r);
      break;
    }
    std::size_t line = k;
    if (!blank(r[k])) {
      // Index 0 is not looked at, as in wrap_piece, so a leading blank is no place to break.
      for (std::size_t j = k - 1; j > 0; --j) {
        if (blank(r[j])) {
          line = j + 1;
          break;
        }
      }
    }
    lines.emplace_back(r.substr(0, line));
    r.remove_prefix(line);
  }
  return lines;
}

TEST_F(FrameTextDrawing, WrapsAsEveryPrefixMeasuredAlone) {
  // The fixed seed makes every run try the same forty texts.
  std::mt19937 random(7);
  const std::u16string letters = u"iIlmWwAVTo.,";
  for (int round = 0; round < 40; ++round) {
    std::u16string shown;
    const int words = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < words; ++i) {
      // Double spaces make lines end between two blanks, where the second one starts the next line
      // or ends this one.
      if (i > 0) shown += (random() % 5 == 0) ? u"  " : u" ";
      // Words of up to 30 letters can be wider than the narrowest boxes, which forces cuts inside
      // a word.
      const int n = 1 + static_cast<int>(random() % 30);
      for (int j = 0; j < n; ++j) shown += letters[random() % letters.size()];
    }
    const std::int32_t iw = 200000 + static_cast<std::int32_t>(random() % 3000000);
    const auto expected = reference_wrap(*text.registry, slot, font, shown, iw);
    // The sink still holds the lines of the earlier rounds, so this round's lines start at this
    // index.
    const std::size_t before = drawn_texts().size();
    FrameTextSettings wrap;
    wrap.word_wrap = true;
    ASSERT_EQ(draw(shown, wrap, {0, 40000000, iw, 40000000}), "");
    const auto all = drawn_texts();
    std::vector<std::string> got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    std::vector<std::string> want;
    for (const auto& line : expected) want.push_back(core::utf16_to_utf8(line));
    EXPECT_EQ(got, want) << core::utf16_to_utf8(shown) << " in " << iw;
  }
}

// The prefix widths the layout walks equal measuring each prefix as the layout does, and the
// printed prefix widths measure_text of each prefix without continuation, on the faces the real
// sheets use.
TEST(FramePrefixWidths, EqualMeasuringEachPrefixOnTheRealFonts) {
  const auto sheets = norvex::testing::corpus_schematic_sheets();
  ASSERT_FALSE(sheets.empty());
  const auto source = sch::schdoc::open_schdoc(sheets.front());
  ASSERT_TRUE(source.has_value());
  FontRegistry registry = FontRegistry::with_native_frame(source->fonts);
  // Mixes kerning pairs, a double space, a tab and a character beyond the basic plane. The last
  // takes two units, so one of the prefixes ends in the middle of a surrogate pair.
  const std::u16string text = u"Wave_To  RESET \u00b5A\tAV. \U0001F600x ";
  // Font ids count from 1, so the last one equals the size of the table.
  for (std::int64_t id = 1; id <= static_cast<std::int64_t>(source->fonts.fonts.size()); ++id) {
    const auto font = registry.realize_native_font(0, id);
    ASSERT_TRUE(font);
    const auto prefixes = registry.measure_text_prefixes_trimmed(0, *font, text);
    ASSERT_TRUE(prefixes);
    ASSERT_EQ(prefixes->size(), text.size());
    const auto laid_out = registry.measure_laid_out_prefixes(0, *font, text);
    ASSERT_TRUE(laid_out);
    ASSERT_EQ(laid_out->size(), text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
      // The sizes must be exactly equal, without a tolerance, because a line break turns on
      // whether a width reaches the box or not.
      ASSERT_EQ((*prefixes)[k], *registry.measure_text(0, *font, text.substr(0, k + 1), false)) << id << " " << k;
      ASSERT_EQ((*laid_out)[k], *registry.measure_laid_out_text(0, *font, text.substr(0, k + 1))) << id << " " << k;
    }
  }
}

}  // namespace
}  // namespace norvex::schematic
