/*
 * Checks the byte forms of pin side-stream data against hand-written byte lists and reads most of
 * them back. One group covers the side blocks and rows of PinTextData, the other the field texts,
 * the length-prefixed texts and whole row streams. Refusals are checked by searching the
 * structured error text for a fragment, so rewording such a message breaks these tests.
 */
#include <gtest/gtest.h>

#include "core/utf16.hpp"
#include "sch/storage/test_bytes.hpp"

#include <initializer_list>

#include "sch/pins/pin_text_data.hpp"
#include "sch/pins/pin_text_streams.hpp"

namespace norvex::sch {
namespace {

using testing::Bytes;

// A font id adds 0x10 to the first byte (0x0B becomes 0x1B) and brings two bytes of id and four of
// colour. Numbers are stored low byte first, so 12345 is 0x39 0x30.
TEST(PinTextData, EncodesSideBlocks) {
  struct Case {
    PinTextSide side;
    Bytes bytes;
  };
  for (const Case& c : std::initializer_list<Case>{
           {{}, {0x00}},
           {{PinTextPosition{2, 12345, 1}, std::nullopt, std::nullopt}, {0x0B, 0x39, 0x30, 0x00, 0x00}},
           {{PinTextPosition{2, 12345, 1}, 3, 255u},
            {0x1B, 0x39, 0x30, 0x00, 0x00, 0x03, 0x00, 0xFF, 0x00, 0x00, 0x00}},
           {{std::nullopt, 3, std::nullopt}, {0x10, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}},
       }) {
    Bytes out;
    ASSERT_TRUE(write_pin_text_side(out, c.side).has_value());
    EXPECT_EQ(out, c.bytes);
    std::size_t cursor = 0;
    PinTextSide back = read_pin_text_side(out, cursor);
    EXPECT_EQ(cursor, out.size());
    PinTextSide expected = c.side;
    // The colour bytes are written whenever a font id is, so a missing colour comes back as 0 and
    // not as none.
    if (expected.font_id && !expected.color) expected.color = 0;
    EXPECT_EQ(back, expected);
  }
  Bytes out;
  // Colour has a place only next to a font id, so colour 5 alone is refused rather than dropped.
  auto refused = write_pin_text_side(out, {std::nullopt, std::nullopt, 5u});
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("requires a custom font id"), std::string::npos);
  EXPECT_NE(refused.error().structured().find("write PinTextData"), std::string::npos);
}

TEST(PinTextData, ShortBodyReadsMissingBytesAsZero) {
  const Bytes body{0x01};
  std::size_t cursor = 0;
  // One cursor serves both reads, because the two sides lie one after the other in the body.
  PinTextSide name = read_pin_text_side(body, cursor);
  PinTextSide designator = read_pin_text_side(body, cursor);
  EXPECT_EQ(name, (PinTextSide{PinTextPosition{0, 0, 0}, std::nullopt, std::nullopt}));
  EXPECT_EQ(designator, (PinTextSide{PinTextPosition{3, 0, 1}, 0, 0u}));
}

TEST(PinTextData, RowIndexMustFitSigned32) {
  auto ok = next_pin_text_data_aux_row({2147483647, {}, std::nullopt});
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->name, "2147483647");
  // An empty side takes one zero byte, so two empty sides make {0, 0}.
  EXPECT_EQ(ok->data, (Bytes{0, 0}));
  auto refused = next_pin_text_data_aux_row({2147483648, {}, std::nullopt});
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().structured().find("PinTextData pin index exceeds signed 32-bit width"),
            std::string::npos);
}

TEST(PinTextStreams, FieldTexts) {
  const std::string text = format_field_text("Name", "A") + format_field_text("Desig", "B");
  EXPECT_EQ(text, "|Name=A|Desig=B");
  EXPECT_EQ(find_field_value(text, "desig"), "B");
  // An absent key gives none, while a key with nothing after '=' gives an empty value.
  EXPECT_EQ(find_field_value(text, "Desc"), std::nullopt);
  EXPECT_EQ(find_field_value("|PairSwapID=", "PairSwapID"), "");
  // The whole key has to match, so Names is passed over when Name is asked for.
  EXPECT_EQ(find_field_value("|Names=x|Name=y", "Name"), "y");
  EXPECT_EQ(format_field_text("Name", "a|b\xC2\x8E"), "|Name=a\xC2\xA6" "b\xC2\x8E\xC2\x8E");
}

TEST(PinTextStreams, LengthPrefixedTexts) {
  struct Case {
    Bytes body;
    bool wide;
    std::string text;
    const char* error;
  };
  // A count above the bytes present pads the text with NULs, here from four bytes to 10. In wide
  // text an odd last byte and the lone surrogate 0xD83D each become U+FFFD. The count is read as
  // signed, so four 0xFF bytes are negative and refused.
  for (const Case& c : std::initializer_list<Case>{
           {{}, false, "", nullptr},
           {{3, 0, 0, 0, 'a', 0xE9, 'c'}, false, "a?c", nullptr},
           {{10, 0, 0, 0, 'a', 'b', 'c', 'd'}, false, std::string("abcd\0\0\0\0\0\0", 10), nullptr},
           {{3, 0, 0, 0, 'A', 0, 'B'}, true, "A\xEF\xBF\xBD", nullptr},
           {{4, 0, 0, 0, 0x3D, 0xD8, 'x', 0}, true, "\xEF\xBF\xBDx", nullptr},
           {{0xFF, 0xFF, 0xFF, 0xFF}, false, "", "pin text byte count is negative"},
           {{0xFF, 0xFF, 0xFF, 0x7F}, true, "", "pin text byte count 2147483647 cannot be allocated"},
       }) {
    auto out = decode_length_prefixed_text(c.body, c.wide, "PinDesc");
    if (c.error == nullptr) {
      ASSERT_TRUE(out.has_value()) << out.error().structured();
      EXPECT_EQ(*out, c.text);
    } else {
      ASSERT_FALSE(out.has_value());
      EXPECT_NE(out.error().structured().find(c.error), std::string::npos) << out.error().structured();
    }
  }
  // The count is in bytes, not characters: three UTF-16 units give 6.
  const Bytes round = prefix_byte_count(core::utf8_to_utf16le_bytes("\xE2\x82\xAC|x"));
  EXPECT_EQ(round, (Bytes{6, 0, 0, 0, 0xAC, 0x20, '|', 0, 'x', 0}));
  EXPECT_EQ(*decode_length_prefixed_text(round, true, "PinWideText"), "\xE2\x82\xAC|x");
}

TEST(PinTextStreams, RowStreamKeepsBytesOfUnchangedRows) {
  AuxiliaryRow abc{"0", std::string("abc"), std::nullopt};
  auto kept_bytes = encode_auxiliary_stream("PinDesc", std::vector<AuxiliaryRow>{abc});
  ASSERT_TRUE(kept_bytes.has_value());
  bool binary = false;
  BlobBudget budget;
  auto decoded = decode_auxiliary_stream(*kept_bytes, "PinDesc", binary, budget);
  ASSERT_TRUE(decoded.has_value());
  std::array<std::optional<PinRowStream>, 3> kept;
  kept[0] = PinRowStream{*kept_bytes, decoded->rows};

  auto same = encode_pin_row_stream(kept, PinRowStreamSlot::Desc, {abc});
  ASSERT_TRUE(same.has_value() && same->has_value());
  EXPECT_EQ(**same, *kept_bytes);

  // Only the row name differs from the kept row, and that alone must lead to new bytes.
  AuxiliaryRow moved{"1", std::string("abc"), std::nullopt};
  auto other = encode_pin_row_stream(kept, PinRowStreamSlot::Desc, {moved});
  ASSERT_TRUE(other.has_value() && other->has_value());
  EXPECT_NE(**other, *kept_bytes);

  // Having no rows is a success that holds no value, which callers must tell apart from an error.
  auto none = encode_pin_row_stream(kept, PinRowStreamSlot::Desc, {});
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace norvex::sch
