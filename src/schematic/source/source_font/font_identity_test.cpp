/*
 * Checks how font names are folded, keyed, range-checked and stripped of style words. The cases
 * call free functions on literal values, so no font file or registry is needed. Registry keys and
 * displayed family names rest on these same functions, so a changed expectation here also shifts
 * which fonts share an identity.
 */
#include "schematic/source/source_font/font_identity.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic {
namespace {

TEST(SimpleUppercaseCopy, OneForOneMappingsOnly) {
  EXPECT_EQ(simple_uppercase_copy("a\u00e9z"), "A\u00c9Z");
  // Sharp s upper-cases to two letters, dotless i and long s would read as ASCII I and S.
  EXPECT_EQ(simple_uppercase_copy("\u00df\u0131\u017f"), "\u00df\u0131\u017f");
  // Iota subscripts go to their title-case forms, eight positions up.
  EXPECT_EQ(simple_uppercase_copy("\u1f80\u1fb3"), "\u1f88\u1fbc");
}

TEST(FontIdentityKey, FamilyCaseAndEmptyName) {
  sch::FontEntry font;
  font.font_name = "times new roman";
  font.size = 10;
  // A lower-case family at the same size gives the system font's key, so the two meet in one
  // identity.
  EXPECT_EQ(font_identity_key(font, 0), system_font_key(10, 0));
  font.font_name.clear();
  EXPECT_EQ(font_identity_key(font, 0).family, "TIMES NEW ROMAN");
  font.bold = true;
  EXPECT_NE(font_identity_key(font, 0), system_font_key(10, 0));
  EXPECT_EQ(font_identity_key(font, 270).rotation, 270);
}

TEST(MakeManagedFont, SizeAndRotationBounds) {
  // Both bounds follow the signed 16-bit range, but a negative size such as -5 is accepted.
  EXPECT_TRUE(make_managed_font("Arial", 32767, {}, -32768));
  EXPECT_TRUE(make_managed_font("Arial", -5, {}, 32767));
  EXPECT_FALSE(make_managed_font("Arial", 32768, {}, 0));
  EXPECT_FALSE(make_managed_font("Arial", 10, {}, 32768));
  EXPECT_FALSE(make_managed_font("Arial", 10, {}, -32769));
  EXPECT_EQ(make_managed_font("Arial", 12, FontStyle{false, true, false, false}, 90)->family, "Arial");
}

TEST(StripFontStyleSuffix, OneTrailingStyleWord) {
  struct Case { const char* name; const char* stripped; };
  // " Italic" stays whole because nothing would remain before the suffix, and "Arial Bold Bold"
  // loses one word, not both.
  for (const Case& c : {Case{"Arial Bold Italic", "Arial"}, Case{"Arial Narrow Bold Italic", "Arial Narrow"},
                        Case{"Arial Bold", "Arial"}, Case{"Arial Italic", "Arial"},
                        Case{"Berkeley Mono Regular", "Berkeley Mono"}, Case{" Italic", " Italic"},
                        Case{" Bold", " Bold"}, Case{"Arial Black", "Arial Black"}, Case{"", ""},
                        Case{"Arial Bold Bold", "Arial Bold"}}) {
    EXPECT_EQ(strip_font_style_suffix(c.name), c.stripped) << c.name;
  }
}

}  // namespace
}  // namespace norvex::schematic
