#include "core/unicode_text.hpp"

#include <gtest/gtest.h>

namespace norvex::core {
namespace {

TEST(UnicodeText, CaseMappingAndFolding) {
  struct Case {
    const char* in;
    const char* upper;
    const char* folded;
  };
  for (const Case& c : {Case{"abc", "ABC", "abc"}, Case{"Straße", "STRASSE", "strasse"}, Case{"ǆ", "Ǆ", "ǆ"},
                        Case{"İi", "İI", "i̇i"}, Case{"\xFF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"}}) {
    EXPECT_EQ(to_upper_full(c.in), c.upper) << c.in;
    EXPECT_EQ(case_fold_full(c.in), c.folded) << c.in;
  }
  for (const Case& c : {Case{"ABC", "", "abc"}, Case{"ſ", "", "s"}, Case{"Straße", "", "straße"}, Case{"İI", "", "İi"},
                        Case{"ΣΑΣ", "", "σασ"}, Case{"ẞ", "", "ẞ"}, Case{"\u1F88", "", "\u1F88"}}) {
    EXPECT_EQ(case_fold_common(c.in), c.folded) << c.in;
  }
  EXPECT_EQ(upper_if_single_bmp(U'ß'), U'ß');
  EXPECT_EQ(upper_if_single_bmp(U'\u1F80'), U'\u1F80');  // full uppercase is two characters
  EXPECT_EQ(upper_if_single_bmp(U'ÿ'), U'Ÿ');
}

TEST(UnicodeText, CountsTrimsAndRepairs) {
  EXPECT_EQ(scalar_count("aé€😀"), 4u);
  EXPECT_EQ(utf16_length("aé€😀"), 5u);
  EXPECT_EQ(trim_unicode_white_space("\u3000\t a b \n\u2028"), "a b");
  EXPECT_EQ(trim_unicode_white_space(" \t"), "");
  EXPECT_EQ(utf8_lossy("ok\xC3(\xE2\x82x"), "ok\xEF\xBF\xBD(\xEF\xBF\xBDx");
  EXPECT_EQ(utf8_lossy("Grüße"), "Grüße");
}

TEST(UnicodeText, AsciiOnlyHelpers) {
  struct Case {
    const char* text;
    const char* suffix;
    bool ends;
  };
  for (const Case& c : {Case{"SCR12.Layer", ".LAYER", true}, Case{"scr", "SCR", true}, Case{"x.LAYER", ".layer", true},
                        Case{"LAYER", ".LAYER", false}, Case{"A.LAYÉR", ".LAYéR", false}, Case{"", "", true}}) {
    EXPECT_EQ(ascii_ends_with_ignore_case(c.text, c.suffix), c.ends) << c.text << " " << c.suffix;
  }
  const auto nul = [](char ch) { return ch == '\0'; };
  EXPECT_EQ(trim_by(std::string_view("\0\0a\0b\0", 6), nul), std::string_view("a\0b", 3));
  EXPECT_EQ(trim_by(std::string_view("\0\0", 2), nul), "");
  EXPECT_TRUE(is_ascii_digit('0') && is_ascii_digit('9'));
  EXPECT_FALSE(is_ascii_digit('/') || is_ascii_digit(':') || is_ascii_digit('\xD9'));
}

TEST(UnicodeText, CompoundPathFolding) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"FileHeader/x", "FILEHEADER/X"}, Case{"straße", "STRAßE"}, Case{"ǆ", "Ǆ"},
                        Case{"\xF0\x90\x90\xA8", "\xF0\x90\x90\xA8"},  // uppercase beyond the BMP: kept
                        Case{"ﬀ", "ﬀ"}, Case{"ÿ", "Ÿ"}, Case{"ı", "I"}}) {
    EXPECT_EQ(fold_compound_path(c.in), c.out) << c.in;
  }
  // Paths match under this folding only: simple lower-casing would pair the other way round.
  struct Pair {
    const char* a;
    const char* b;
    bool match;
  };
  for (const Pair& p : {Pair{"\xC4\xB1" "con", "Icon", true}, Pair{"\xC5\xBF" "ym", "Sym", true},
                        Pair{"\xC4\xB0" "con", "icon", false}, Pair{"\xE2\x84\xAA" "ey", "key", false}}) {
    EXPECT_EQ(fold_compound_path(p.a) == fold_compound_path(p.b), p.match) << p.a << " " << p.b;
  }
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
    EXPECT_EQ(compare_utf16_units(c.b, c.a), reversed) << c.b << " " << c.a;
  }
}

}  // namespace
}  // namespace norvex::core
