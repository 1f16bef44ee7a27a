/*
 * Table-driven checks of name folding and style words; a failing row prints its input name.
 */
#include "text/font_resolver/font_names.hpp"

#include <gtest/gtest.h>

namespace norvex::text::font_resolver {
namespace {

TEST(FontNames, NormalizeAndKey) {
  struct Case { const char* in; const char* normalized; const char* key; };
  for (const Case& c : std::initializer_list<Case>{
           {"Arial", "Arial", "arial"},
           {"ARIAL", "ARIAL", "arial"},
           {"  \"Arial\"  ", "Arial", "arial"},
           {"'\"Arial'\"", "Arial", "arial"},
           {"Times   New\tRoman", "Times New Roman", "times new roman"},
           {"\u00A0Times\u2003New Roman\u3000", "Times New Roman", "times new roman"},
           {"\" Arial \"", "Arial", "arial"},
           {"\"\"", "", ""},
           {"\u0130stanbul", "\u0130stanbul", "i\u0307stanbul"},
       }) {
    EXPECT_EQ(normalize_font_name(c.in), c.normalized) << c.in;
    EXPECT_EQ(font_name_key(c.in), c.key) << c.in;
  }
}

// A style word must stand alone between blanks, "_" or "-": "ArialBold" has none, while "Segoe
// Semi Bold" is bold through its last word.
TEST(FontNames, StyleWordsMatchWholeWords) {
  struct Case { const char* name; bool bold; bool italic; };
  for (const Case& c : std::initializer_list<Case>{
           {"Arial-Bold", true, false},
           {"Arial_Bold", true, false},
           {"ArialBold", false, false},
           {"Segoe Semi Bold", true, false},
           {"Segoe SemiBold", true, false},
           {"DejaVu Sans Oblique", false, true},
           {"Font Heavy", true, false},
           {"Arial Black Italic", true, true},
           {"Bolder", false, false},
           {"  ITALIC  ", false, true},
       }) {
    EXPECT_EQ(font_style_words(c.name), (StyleWords{c.bold, c.italic})) << c.name;
  }
}

}  // namespace
}  // namespace norvex::text::font_resolver
