/*
 * Checks the little-endian helpers, the `ByteReader` cursor and the UTF-8/UTF-16 conversions.
 * Expected bytes are spelled out as literals beside the round trips, so an error made the same way
 * in both directions still shows.
 */
#include "core/bytes.hpp"

#include <gtest/gtest.h>

#include "core/utf16.hpp"

namespace norvex::core {
namespace {

TEST(Bytes, ReadsAndWritesLittleEndianValuesWithBounds) {
  std::string out;
  append_le<std::uint16_t>(out, 0x0102);
  append_le<std::int32_t>(out, -2);
  append_le<double>(out, 1.5);
  ASSERT_EQ(out.size(), 14u);
  // Low byte first: 0x0102 is stored as 02 01, and -2 in two's complement as FE FF FF FF.
  EXPECT_EQ(out.substr(0, 6), std::string("\x02\x01\xFE\xFF\xFF\xFF", 6));
  EXPECT_EQ(read_le<std::uint16_t>(out, 0), 0x0102);
  EXPECT_EQ(read_le<std::int32_t>(out, 2), -2);
  EXPECT_EQ(read_le<double>(out, 6), 1.5);
  EXPECT_EQ(read_le<std::uint32_t>(out, 11), std::nullopt);  // three bytes remain
  EXPECT_EQ(read_le<std::uint8_t>(out, 14), std::nullopt);
  // With the largest offset, a check written as `at + sizeof(T) > size` would wrap round to zero
  // and pass.
  EXPECT_EQ(read_le<std::uint8_t>(out, ~std::size_t{0}), std::nullopt);
  EXPECT_EQ(read_le_zero_padded<std::uint32_t>(std::string_view("\x01\x02", 2), 0), 0x0201u);
  EXPECT_EQ(read_le_zero_padded<std::uint32_t>(std::string_view("\x01\x02", 2), 9), 0u);
  EXPECT_TRUE(overwrite_le<std::uint16_t>(out, 0, 0xAABB));
  EXPECT_FALSE(overwrite_le<std::uint16_t>(out, 13, 1));
  EXPECT_EQ(read_le<std::uint16_t>(out, 0), 0xAABB);
}

TEST(Bytes, ReaderTakesWholeValuesOrNothing) {
  ByteReader reader(std::string_view("\x01\x00\x00\x00\x02\x03", 6));
  EXPECT_EQ(reader.u32(), 1u);
  // Two bytes remain, too few for a u32, and the refused read must leave them for `take`.
  EXPECT_EQ(reader.u32(), std::nullopt);
  EXPECT_EQ(reader.position(), 4u);
  EXPECT_EQ(reader.take(2), std::string_view("\x02\x03", 2));
  EXPECT_TRUE(reader.at_end());
  EXPECT_FALSE(reader.skip(1));
}

TEST(Utf16, ConvertsBothWaysAndReplacesLoneSurrogates) {
  const std::string text = "A\xC3\xA9\xF0\x9F\x98\x80";  // A, e-acute, U+1F600
  // U+1F600 less 0x10000 is 0xF600; its upper and lower ten bits give 0xD83D and 0xDE00.
  EXPECT_EQ(utf8_to_utf16(text), (std::u16string{u'A', 0xE9, 0xD83D, 0xDE00}));
  EXPECT_EQ(utf16_to_utf8(utf8_to_utf16(text)), text);
  EXPECT_EQ(utf16_to_utf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(utf8_to_utf16le_bytes("Ab"), std::string("A\0b\0", 4));
}

}  // namespace
}  // namespace norvex::core
