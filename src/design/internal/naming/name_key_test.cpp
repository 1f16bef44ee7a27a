/*
 * Pins the case mappings beneath name keys to exact characters, so that a change of Unicode data
 * shows up as a failed row. The single-character mappings are checked first, then the two cursors,
 * each drained into a string by a helper, and last make_name_key with its byte limit and error
 * text.
 */
#include "design/internal/naming/name_key.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::naming {
namespace {

// A simple mapping gives one character for one, so U+00DF, whose full upper case is two letters,
// stays as it is.
TEST(NorvexTextSemantics, SimpleUppercaseOfUnicode15_1WithTwoLettersKept) {
  struct Case { char32_t in, out; };
  for (const Case& c : std::initializer_list<Case>{
           {U'a', U'A'},
           {0x0131, 0x0131},  // dotless i would read as I
           {0x017F, 0x017F},  // long s would read as S
           {0x00DF, 0x00DF},
           {0x1F80, 0x1F88},
           {0x1FB3, 0x1FBC},
           {0x01C6, 0x01C4},
           {0x0250, 0x2C6F},
           {0x019B, 0x019B},  // pairs that came with Unicode 16.0 are absent
           {0x0264, 0x0264},
           {0x1C8A, 0x1C8A},
           {0xA7CD, 0xA7CD},
           {0xA7DB, 0xA7DB},
           {0x10D70, 0x10D70},
           {0x10D85, 0x10D85},
           {0x10428, 0x10400},
       }) {
    EXPECT_EQ(simple_uppercase_char(c.in), c.out) << std::hex << static_cast<unsigned>(c.in);
  }
}

// U+0130 gives a bare U+0069 here, while the full mapping tested below adds U+0307.
TEST(NorvexTextSemantics, SimpleLowercaseOfOneUnit) {
  struct Case { char16_t in, out; };
  for (const Case& c : std::initializer_list<Case>{
           {u'A', u'a'},
           {0x0130, 0x0069},
           {0x212A, 0x006B},
           {0x0400, 0x0450},
           {0x1C89, 0x1C89},  // pairs that came with Unicode 16.0 are absent
           {0xA7CB, 0xA7CB},
           {0xA7CC, 0xA7CC},
           {0xA7DA, 0xA7DA},
           {0xA7DC, 0xA7DC},
           {0xD801, 0xD801},  // a surrogate is no character
       }) {
    EXPECT_EQ(simple_lowercase_unit(c.in), c.out) << std::hex << static_cast<unsigned>(c.in);
  }
}

// Collects units until the cursor reports its end. The cursor keeps a view, so `text` must outlive
// it.
std::u16string uppercase_units(std::string_view text) {
  UppercaseUnitCursor cursor(text);
  std::u16string out;
  while (const auto unit = next_uppercase_unit(cursor)) out.push_back(*unit);
  return out;
}

std::u32string lowercase_chars(std::string_view text) {
  LowercaseCharCursor cursor(text);
  std::u32string out;
  while (const auto c = next_lowercase_char(cursor)) out.push_back(*c);
  return out;
}

// U+10428 is raised to U+10400, which is 0x400 past 0x10000: the high unit is 0xD800 + 1, the low
// 0xDC00 + 0. The Y after them shows that the held low unit is given once and reading then goes
// on.
TEST(NorvexTextSemantics, UppercaseUnitStream) {
  EXPECT_EQ(uppercase_units(""), u"");
  EXPECT_EQ(uppercase_units("a\u00E9\u0131"), u"A\u00C9\u0131");
  EXPECT_EQ(uppercase_units("x\U00010428y"), std::u16string(u"X\xD801\xDC00Y"));
}

// The last sigma also gives U+03C3, not the word-final U+03C2. U+0130 gives two characters, the
// second from the cursor's pending mapping, before B is read.
TEST(NorvexTextSemantics, FullLowercaseStreamWithoutContext) {
  EXPECT_EQ(lowercase_chars(""), U"");
  EXPECT_EQ(lowercase_chars("\u03A3\u0391\u03A3"), U"\u03C3\u03B1\u03C3");
  EXPECT_EQ(lowercase_chars("A\u0130B"), U"ai\u0307b");
  EXPECT_EQ(lowercase_chars("\uA7CE\U00016EA0"), U"\uA7CE\U00016EA0");  // capitals of Unicode 17.0
}

TEST(MakeNameKey, UpperCasedKeysUnderTheirLimit) {
  struct Case {
    const char* text;
    std::uint64_t limit;
    const char* key;  // or the error text
  };
  // The limit counts bytes of the key and is inclusive: "abc" passes at 3, "abcd" fails with
  // actual 4, and an empty name passes even at 0.
  for (const Case& c : std::initializer_list<Case>{
           {"Sheet1.SchDoc", 64, "SHEET1.SCHDOC"},
           {"", 0, ""},
           {"abc", 3, "ABC"},
           // Keys that fit the room a string holds in place and keys that do not.
           {"abcdefghijklmno", 64, "ABCDEFGHIJKLMNO"},
           {"abcdefghijklmnop", 64, "ABCDEFGHIJKLMNOP"},
           {"Library Reference of a part", 64, "LIBRARY REFERENCE OF A PART"},
           {"Library Reference of a part", 26,
            R"(LimitExceeded { phase: "logical_hierarchy", resource: "file_name_key", actual: 27, limit: 26, source_identity: None })"},
           {"abcd", 3,
            R"(LimitExceeded { phase: "logical_hierarchy", resource: "file_name_key", actual: 4, limit: 3, source_identity: None })"},
           {"stra\u00DFe", 64, "STRA\u00DFE"},
           {"\u01C6", 64, "\u01C4"},
           {"\u0131\u017F", 64, "\u0131\u017F"},
           // Upper-casing lengthens the text from two bytes to three; the longer length counts.
           {"\u0250", 3, "\u2C6F"},
           {"\u0250", 2,
            R"(LimitExceeded { phase: "logical_hierarchy", resource: "file_name_key", actual: 3, limit: 2, source_identity: None })"},
       }) {
    const auto key = make_name_key(c.text, c.limit, "file_name_key");
    // Key and error text share one column, so a key made where a refusal is expected fails too,
    // and the reverse.
    EXPECT_EQ(key ? *key : key.error().structured(), c.key) << c.text;
  }
}

}  // namespace
}  // namespace norvex::design::internal::naming
