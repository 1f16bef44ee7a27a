/*
 * Pins property text in both directions: decoding to key and value pairs, the companions that
 * carry text the code page lacks, and encoding that reuses the stored bytes of unchanged fields.
 * Several cases decode what was just encoded, so a change to the marker or separator rules must be
 * made on both sides. The remaining tests cover the byte-level helpers for trimming,
 * length-prefixed strings and UTF-16.
 */
#include "pcb/records/text_codec.hpp"

#include <gtest/gtest.h>

#include "core/bytes.hpp"

namespace norvex::pcb {
namespace {

using namespace std::string_literals;

// In "|=X|Y" the field with the empty key is dropped without using up an UNHANDLED number, so Y
// still becomes UNHANDLED0. In the last case FOO is the first UNICODE value, so the later EXISTS
// is a repeated key and not a marker.
TEST(PropertyText, DecodesFieldsWithUnhandledKeysAndFirstKeyWins) {
  struct Case {
    std::string text;
    PropertyPairs expected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"|A=1|a=2", {{"A", "1"}}},
           {" A=1|A=2", {{" A", "1"}, {"A", "2"}}},
           {"|A=1||B=2|", {{"A", "1"}, {"UNHANDLED0", ""}, {"B", "2"}}},
           {"|=X|Y", {{"UNHANDLED0", "Y"}}},
           {"|A=1\0|B=2"s, {{"A", "1"}}},
           {"|", {}},
           {"", {}},
           {"|K=\x80\xE9", {{"K", "\u20AC\u00E9"}}},
           {"|UNICODE=FOO|UNICODE=EXISTS", {{"UNICODE", "FOO"}}},
       }) {
    EXPECT_EQ(decode_property_text(c.text), c.expected) << c.text;
  }
}

// An unreadable companion leaves "A?" in place but is still removed from the pairs. A trailing
// comma, a sign, a number above 65535 and a list of one number all count as unreadable, while
// blanks and leading zeros do not. 55357 is a high surrogate without its partner, so it reads as
// U+FFFD.
TEST(PropertyText, CompanionsReplaceTheirTargetOnlyWhenReadable) {
  struct Case {
    std::string companion;
    std::string name;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"UNICODE__NAME=65,20013", "A\u4E2D"},
           {"unicode__name=65,20013", "A\u4E2D"},
           {"UNICODE__NAME=65 , 20013", "A\u4E2D"},
           {"UNICODE__NAME=065,20013", "A\u4E2D"},
           {"UNICODE__NAME=65,20013,", "A?"},
           {"UNICODE__NAME=65,+66", "A?"},
           {"UNICODE__NAME=65,70000", "A?"},
           {"UNICODE__NAME=65", "A?"},
           {"UNICODE__NAME=", "A?"},
           {"UNICODE__NAME=65,55357", "A\uFFFD"},
       }) {
    const PropertyPairs pairs = decode_property_text("|UNICODE=EXISTS|NAME=A?|X=5|" + c.companion + "|UNICODE=EXISTS");
    EXPECT_EQ(pairs, (PropertyPairs{{"NAME", c.name}, {"X", "5"}})) << c.companion;
  }
  EXPECT_EQ(decode_property_text("|UNICODE__NAME=65|X=1"), (PropertyPairs{{"UNICODE__NAME", "65"}, {"X", "1"}}));
}

TEST(PropertyText, WritesCompanionsAndMarkersForTextOutsideTheCodePage) {
  const PropertyPairs pairs = {{"NAME", "A\u4E2D"}, {"X", "5"}};
  const std::string text = encode_property_text(pairs, std::nullopt, true);
  EXPECT_EQ(text, "|UNICODE=EXISTS|NAME=A?|X=5|UNICODE__NAME=65,20013|UNICODE=EXISTS");
  EXPECT_EQ(decode_property_text(text), pairs);
  // Without the leading separator the marker runs straight into NAME. This still decodes, because
  // the marker is removed first and the "|" after it is optional.
  EXPECT_EQ(encode_property_text(pairs, std::nullopt, false), "|UNICODE=EXISTSNAME=A?|X=5|UNICODE__NAME=65,20013|UNICODE=EXISTS");
  EXPECT_EQ(decode_property_text(encode_property_text(pairs, std::nullopt, false)), pairs);
  // U+1F600 takes two UTF-16 units, which gives two question marks and two numbers in the
  // companion.
  EXPECT_EQ(encode_property_text({{"UNHANDLED3", "garbage"}, {"K", "\U0001F600"}}, std::nullopt, true),
            "|UNICODE=EXISTS|garbage|K=??|UNICODE__K=55357,56832|UNICODE=EXISTS");
}

TEST(PropertyText, UnchangedRecordsWriteBackByteForByteAndEditsTouchOneField) {
  const std::string stored = "|UNICODE=EXISTS|Name=A?|x=5| Odd = spaced |unicode__name=65,20013|UNICODE=EXISTS\0tail"s;
  PropertyPairs pairs = decode_property_text(stored);
  ASSERT_EQ(pairs, (PropertyPairs{{"Name", "A\u4E2D"}, {"x", "5"}, {" Odd ", " spaced "}}));
  EXPECT_EQ(encode_property_text(pairs, stored, true), stored.substr(0, stored.find('\0')));

  // Editing x keeps the stored bytes of Name and Odd, but the companion is written anew, so its
  // key changes from lower to upper case.
  pairs[1].second = "6";
  EXPECT_EQ(encode_property_text(pairs, stored, true),
            "|UNICODE=EXISTS|Name=A?|x=6| Odd = spaced |UNICODE__NAME=65,20013|UNICODE=EXISTS");
  pairs.emplace_back("NEW", "\u00E9");
  EXPECT_EQ(encode_property_text(pairs, stored, true),
            "|UNICODE=EXISTS|Name=A?|x=6| Odd = spaced |NEW=\xE9|UNICODE__NAME=65,20013|UNICODE__NEW=233|UNICODE=EXISTS");
}

TEST(PropertyText, FramesARecordWithItsLengthAndNul) {
  const auto framed = frame_property_record({{"A", "1"}}, std::nullopt);
  ASSERT_TRUE(framed);
  // The length 5 counts the four text bytes and the NUL.
  EXPECT_EQ(*framed, "\x05\x00\x00\x00|A=1\0"s);
}

TEST(CodePageText, TrimFitAndPascalStrings) {
  EXPECT_EQ(trim_code_page_text("  AB "), "AB");
  EXPECT_EQ(trim_code_page_text("\u4E2DX"), "\u4E2DX");
  // Trimming changes this text, so it passes through the code page and the omega becomes "O"; the
  // untouched text above keeps its character.
  EXPECT_EQ(trim_code_page_text(" \u03A9 "), "O");
  EXPECT_EQ(trim_code_page_text("\u00A0x\t"), "\u00A0x");
  EXPECT_TRUE(fits_code_page("caf\u00E9 \u20AC"));
  EXPECT_FALSE(fits_code_page("\u03A9"));

  const auto max = encode_pascal_string(std::string(255, 'a'));
  ASSERT_TRUE(max);
  EXPECT_EQ(max->size(), 256u);
  EXPECT_EQ(static_cast<unsigned char>((*max)[0]), 255);
  const auto too_long = encode_pascal_string(std::string(256, 'a'));
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().message(), "string is 256 bytes; at most 255 fit");
  const auto framed = encode_framed_pascal_string("\u00E9t\u00E9");
  ASSERT_TRUE(framed);
  // The outer length 4 includes the inner length byte as well as the three characters.
  EXPECT_EQ(*framed, "\x04\x00\x00\x00\x03\xE9t\xE9"s);
}

TEST(CodePageText, Utf16Forms) {
  EXPECT_EQ(encode_utf16_code_list("A\U0001F600"), "65,55357,56832");
  EXPECT_EQ(encode_utf16_code_list(""), "");
  EXPECT_EQ(encode_utf16le("A\u4E2D"), "A\x00\x2D\x4E"s);
  // The literal is split so that the hex escape does not take in the "B" as another digit.
  EXPECT_EQ(decode_utf16le_lossy("A\x00" "B"s), "A");
  EXPECT_EQ(decode_utf16le_lossy("\x3D\xD8"s), "\uFFFD");
}

}  // namespace
}  // namespace norvex::pcb
