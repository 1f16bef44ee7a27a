/*
 * Checks the UTF-8 helpers for counting, trimming, repair, ASCII case folding and UTF-16 ordering
 * against results written out by hand. The tests share no state; several walk a small table of
 * cases and stream the text, so that a failure names its case. Helpers that read eight bytes at a
 * time get their non-ASCII bytes at shifting offsets, because a mistake there would show only at
 * certain positions.
 */
#include "core/unicode_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::core {
namespace {

TEST(UnicodeText, CountsTrimsAndRepairs) {
  // The characters take one, two, three and four bytes; only the last lies beyond the BMP, so it
  // adds one scalar but two UTF-16 units: 4 against 5.
  EXPECT_EQ(scalar_count("aé€😀"), 4u);
  EXPECT_EQ(utf16_length("aé€😀"), 5u);
  // Both ends mix multi-byte and ASCII white space, while the blanks inside the text stay.
  EXPECT_EQ(trim_unicode_white_space("\u3000\t a b \n\u2028"), "a b");
  EXPECT_EQ(trim_unicode_white_space(" \t"), "");
  // C3 lacks its continuation byte and is replaced alone, keeping the parenthesis; E2 82 is one
  // cut-off sequence, so its two bytes give a single U+FFFD.
  EXPECT_EQ(utf8_lossy("ok\xC3(\xE2\x82x"), "ok\xEF\xBF\xBD(\xEF\xBF\xBDx");
  EXPECT_EQ(utf8_lossy("Grüße"), "Grüße");
}

TEST(UnicodeText, CountsAreTheSameWhereverACharacterFallsInALongText) {
  struct Case {
    const char* text;
    std::size_t scalars;
    std::size_t units;
  };
  // Each beyond ASCII, a broken sequence (one replaced character per maximal part) among them.
  for (const Case& c : std::initializer_list<Case>{{"\xC3\xA9", 1, 1},
                                                   {"\xE2\x82\xAC", 1, 1},
                                                   {"\xF0\x9F\x98\x80", 1, 2},
                                                   {"\xE2\x82", 1, 1},
                                                   {"\xFF", 1, 1},
                                                   {"\x80\x80", 2, 2}}) {
    // Up to 17 leading bytes put the character at each offset of a word and behind two whole
    // words. The lengths after it end the text at the character, in a tail shorter than a word, or
    // with a whole word still to come.
    for (std::size_t before = 0; before <= 17; ++before) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{9}}) {
        const std::string text = std::string(before, 'a') + c.text + std::string(after, 'b');
        EXPECT_EQ(scalar_count(text), before + c.scalars + after) << c.text << " after " << before;
        EXPECT_EQ(utf16_length(text), before + c.units + after) << c.text << " after " << before;
      }
    }
  }
}

TEST(UnicodeText, AsciiTextIsToldWhereverItsFirstHighByteFalls) {
  // Texts read eight bytes at a time and the rest one by one: a high byte in any place of the
  // words or of the tail, or at a text's very end, makes it other than ASCII.
  for (std::size_t size = 0; size <= 25; ++size) {
    // 0x7F is the largest ASCII byte: all its lower bits are set, so only the top bit may decide.
    const std::string ascii(size, '\x7F');
    EXPECT_TRUE(is_ascii_text(ascii)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (const char high : {'\x80', '\xFF'}) {
        std::string text = ascii;
        text[at] = high;
        EXPECT_FALSE(is_ascii_text(text)) << size << " at " << at;
        // A view that ends before the high byte is ASCII.
        EXPECT_TRUE(is_ascii_text(std::string_view(text).substr(0, at))) << size << " at " << at;
      }
    }
  }
}

TEST(UnicodeText, TrimLooksAtBothEndsWhateverTheOtherHolds) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  // U+0085 and U+2003 end in continuation bytes, so trimming at the back has to step to the start
  // of the character. The literal before "a" is split because a hex escape would otherwise take
  // that letter as another digit.
  for (const Case& c : std::initializer_list<Case>{{"a", "a"},
                                                   {"a b", "a b"},
                                                   {"a ", "a"},
                                                   {"\ta", "a"},
                                                   {"a\xC2\x85", "a"},
                                                   {"\xE2\x80\x83" "a", "a"},
                                                   {"\xC3\xA9", "\xC3\xA9"},
                                                   {"a\xC3\xA9", "a\xC3\xA9"}}) {
    EXPECT_EQ(trim_unicode_white_space(c.text), c.trimmed) << c.text;
    EXPECT_EQ(has_surrounding_white_space(c.text), std::string_view(c.text) != c.trimmed) << c.text;
  }
}

TEST(UnicodeText, AsciiOnlyHelpers) {
  struct Case {
    const char* text;
    const char* suffix;
    bool ends;
  };
  // É and é differ in a byte outside ASCII, so they stay unequal although their lengths match;
  // "LAYER" is shorter than its suffix.
  for (const Case& c : {Case{"SCR12.Layer", ".LAYER", true}, Case{"scr", "SCR", true}, Case{"x.LAYER", ".layer", true},
                        Case{"LAYER", ".LAYER", false}, Case{"A.LAYÉR", ".LAYéR", false}, Case{"", "", true}}) {
    EXPECT_EQ(ascii_ends_with_ignore_case(c.text, c.suffix), c.ends) << c.text << " " << c.suffix;
  }
  const auto nul = [](char ch) { return ch == '\0'; };
  // The explicit lengths keep the NUL bytes, at which a plain literal would end; the one between
  // the letters survives.
  EXPECT_EQ(trim_by(std::string_view("\0\0a\0b\0", 6), nul), std::string_view("a\0b", 3));
  EXPECT_EQ(trim_by(std::string_view("\0\0", 2), nul), "");
  EXPECT_TRUE(is_ascii_digit('0') && is_ascii_digit('9'));
  // The slash and the colon are the direct neighbours of '0' and '9'.
  EXPECT_FALSE(is_ascii_digit('/') || is_ascii_digit(':') || is_ascii_digit('\xD9'));
}

}  // namespace
}  // namespace norvex::core

namespace norvex::core {
namespace {

TEST(UnicodeText, Utf16UnitOrder) {
  struct Case {
    const char* a;
    const char* b;
    std::strong_ordering order;
  };
  // U+1F600 and U+1F601 share the high surrogate D83D, so their order rests on the low ones, DE00
  // and DE01.
  for (const Case& c : std::initializer_list<Case>{
           {"abc", "abd", std::strong_ordering::less},
           {"ab", "abc", std::strong_ordering::less},
           {"abc", "abc", std::strong_ordering::equal},
           {"B", "a", std::strong_ordering::less},
           // U+1F600 is written with a surrogate below U+E000; bytewise it would be greater.
           {"\xF0\x9F\x98\x80", "\xEE\x80\x80", std::strong_ordering::less},
           {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", std::strong_ordering::less},
           {"\xC3\xA9", "e", std::strong_ordering::greater},
       }) {
    EXPECT_EQ(compare_utf16_units(c.a, c.b), c.order) << c.a << " " << c.b;
    const std::strong_ordering reversed = c.order < 0   ? std::strong_ordering::greater
                                          : c.order > 0 ? std::strong_ordering::less
                                                        : std::strong_ordering::equal;
    // Swapping the texts also covers the prefix case with the longer text first.
    EXPECT_EQ(compare_utf16_units(c.b, c.a), reversed) << c.b << " " << c.a;
  }
}

}  // namespace
}  // namespace norvex::core
