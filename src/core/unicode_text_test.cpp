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

}  // namespace
}  // namespace norvex::core
