#include "core/text_decoders.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/unicode_text.hpp"

namespace norvex::core {
namespace {

TEST(FindUtf8Error, ReportsTheMaximalSubpartOrACutShortEnd) {
  struct Case {
    std::string bytes;
    std::optional<std::size_t> at;  // none: well formed
    std::optional<std::size_t> length;
  };
  const std::string ascii9 = "abcdefghi";
  for (const Case& c : std::initializer_list<Case>{
           {"plain \xC3\xA9 \xF0\x9F\x98\x80", std::nullopt, std::nullopt},
           {"a\xC3", 1, std::nullopt},              // a two-byte lead at the end
           {"\xE0\xA0", 0, std::nullopt},           // a valid prefix cut short
           {"a\xE0\x80", 1, 1},                     // E0 needs A0..BF next
           {"\x80", 0, 1},                          // a stray continuation byte
           {"\xC0\xAF", 0, 1},                      // an overlong lead
           {"\xED\xA0\x80", 0, 1},                  // an encoded surrogate
           {"\xF4\x90\x80\x80", 0, 1},              // above U+10FFFF
           {"\xF0\x9F\x98x", 0, 3},                 // three bytes of a four-byte sequence
           {ascii9 + "\xFF" + ascii9, 9, 1},        // past the eight-byte ASCII steps
       }) {
    const auto error = find_utf8_error(c.bytes);
    if (!c.at) {
      EXPECT_FALSE(error) << c.bytes;
      continue;
    }
    ASSERT_TRUE(error) << c.bytes;
    EXPECT_EQ(error->valid_up_to, *c.at) << c.bytes;
    EXPECT_EQ(error->error_len, c.length) << c.bytes;
  }
}

// ASCII is passed over in blocks of many bytes: a sequence is found, and judged, wherever it
// stands in a block or across two, and from wherever the check begins.
TEST(FindUtf8Error, FindsASequenceAtEveryPlaceOfALongAsciiText) {
  struct Sequence {
    std::string bytes;
    std::optional<std::size_t> length;  // of the fault; none: well formed
  };
  for (const Sequence& s : std::initializer_list<Sequence>{
           {"\xFF", 1}, {"\xE2\x82(", 2}, {"\xF0\x9F\x98\x80", std::nullopt}, {"\xC3\xA9", std::nullopt}}) {
    for (std::size_t at = 0; at <= 140; ++at) {
      for (const std::size_t from : {std::size_t{0}, std::size_t{3}}) {
        if (from > at) continue;
        const std::string text = std::string(at, 'a') + s.bytes + std::string(150 - at, 'b');
        SCOPED_TRACE(::testing::Message() << "at " << at << " from " << from << " length " << s.bytes.size());
        const auto error = find_utf8_error(text, from);
        if (!s.length) {
          EXPECT_FALSE(error);
          continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->valid_up_to, at);
        EXPECT_EQ(error->error_len, s.length);
      }
    }
  }
  // A text cut short inside a sequence, at every length.
  for (std::size_t at = 0; at <= 140; ++at) {
    const auto error = find_utf8_error(std::string(at, 'a') + "\xF0\x9F\x98");
    ASSERT_TRUE(error) << at;
    EXPECT_EQ(error->valid_up_to, at);
    EXPECT_EQ(error->error_len, std::nullopt);
  }
}

TEST(Utf8Lossy, ReplacesEachMaximalSubpartOnce) {
  // The example sequence of the Unicode standard's substitution practice.
  EXPECT_EQ(utf8_lossy("\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64"),
            "a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd");
  EXPECT_EQ(utf8_lossy("x\xE2\x82"), "x\uFFFD");
  EXPECT_EQ(utf8_lossy("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(DecodeUtf16Bytes, PairsSurrogatesAndReplacesTheRest) {
  struct Case {
    std::string bytes;
    ByteOrder order;
    std::string text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {std::string("A\0\n\0", 4), ByteOrder::Little, "A\n"},
           {std::string("\0A\0\n", 4), ByteOrder::Big, "A\n"},
           {std::string("\x3D\xD8\x00\xDE", 4), ByteOrder::Little, "\xF0\x9F\x98\x80"},
           // A high surrogate before a letter: the letter is decoded by itself.
           {std::string("\x3D\xD8" "A\0", 4), ByteOrder::Little, "\uFFFDA"},
           {std::string("\x00\xDE", 2), ByteOrder::Little, "\uFFFD"},
           {std::string("A\0B", 3), ByteOrder::Little, "A\uFFFD"},
           {std::string("A", 1), ByteOrder::Big, "\uFFFD"},
       }) {
    EXPECT_EQ(decode_utf16_bytes(c.bytes, c.order), c.text);
  }
}

TEST(DecodeUtf32Bytes, ReplacesNonScalarsAndALeftoverTail) {
  struct Case {
    std::string bytes;
    ByteOrder order;
    std::string text;
  };
  for (const Case& c : std::initializer_list<Case>{
           {std::string("A\0\0\0\x00\xF6\x01\0", 8), ByteOrder::Little, "A\xF0\x9F\x98\x80"},
           {std::string("\0\0\0A", 4), ByteOrder::Big, "A"},
           {std::string("\x00\xD8\0\0", 4), ByteOrder::Little, "\uFFFD"},
           {std::string("\0\0\x11\0", 4), ByteOrder::Little, "\uFFFD"},
           {std::string("A\0\0\0B\0", 6), ByteOrder::Little, "A\uFFFD"},
       }) {
    EXPECT_EQ(decode_utf32_bytes(c.bytes, c.order), c.text);
  }
}

}  // namespace
}  // namespace norvex::core
