/*
 * Checks how a Text record is decoded, how its string is found and how edits are written back over
 * the stored bytes. Records are built in memory, framed as a Texts6 stream, and the first frame is
 * decoded. One test then resolves the string with and without a wide string table, while another
 * serializes the decoded Text and compares it byte for byte with a patched copy of the input. The
 * last test covers refusals with their error contexts, and the default font name.
 */
#include "pcb/primitives/text.hpp"

#include <gtest/gtest.h>

#include "core/utf16.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::primitives {
namespace {

using testing::frame_stream;
using testing::Payload;
using testing::record;

// The size must reach 36 for the flag at 35, and 119 when an index is given, since its four bytes
// start at 115.
Payload text_payload(std::size_t size, std::optional<std::uint32_t> wide_index = std::nullopt) {
  Payload p(size);
  p.put<std::uint8_t>(0, 33).put<std::uint16_t>(3, 5).put<std::uint16_t>(7, 1).put<std::int32_t>(13, 1500);
  p.put<std::int32_t>(17, -2500).put<double>(27, 45.0).put<std::uint8_t>(35, 1);
  if (wide_index) p.put<std::uint32_t>(115, *wide_index);
  return p;
}

// A table of one wide string, as the WideStrings6 section gives it.
struct WideStrings {
  explicit WideStrings(std::int32_t index, std::string_view text)
      : bytes(core::utf8_to_utf16le_bytes(text) + std::string(2, '\0')) {
    // The byte count includes the two-byte terminator, so the four letters used below give 4 * 2 +
    // 2 = 10. The index maps the stored number to position 0 in entries, not to the text.
    table.entries.push_back(WideStringEntry{bytes, bytes, 0, index, static_cast<std::uint32_t>(bytes.size())});
    table.index.emplace(index, 0);
  }
  std::string bytes;
  WideStringsTable table;
};

TEST(TextRecord, ResolvesItsStringFromTheWideStringsOrItsSecondSubrecord) {
  const WideStrings wide(4, "R\303\274ck");
  struct Case {
    const char* what;
    std::string record;
    bool with_table;
    std::optional<std::string> text;
    TextSource source;
  };
  // In "\003abc" the leading byte equals the count that follows, so it is dropped as a length. In
  // "\005ab" it does not match the two bytes left, so it stays in the text. Byte 0x80 is the euro
  // sign in Windows-1252, and the loose "ju" is too short to hold a four-byte subrecord length.
  const Case cases[] = {
      {"indexed wide string", record(5, {text_payload(119, 4), "\003abc"}), true, "R\303\274ck",
       TextSource::WideString},
      {"no table: the code page", record(5, {text_payload(119, 4), "\003abc"}), false, "abc", TextSource::CodePage},
      {"index not in the table", record(5, {text_payload(119, 9), "x"}), true, "x", TextSource::CodePage},
      {"118 bytes hold no index", record(5, {text_payload(118), "\005ab"}), true, "\005ab", TextSource::CodePage},
      {"trailing NULs dropped", record(5, {text_payload(42), std::string("ab\0\0", 4)}), true, "ab",
       TextSource::CodePage},
      {"a lone NUL", record(5, {text_payload(42), std::string(1, '\0')}), true, "", TextSource::CodePage},
      {"code page decoded", record(5, {text_payload(42), "\x80"}), false, "\xE2\x82\xAC", TextSource::CodePage},
      {"one subrecord", record(5, {text_payload(42)}) + "ju", true, std::nullopt, TextSource::Missing},
  };
  for (const Case& c : cases) {
    auto stream = frame_stream(c.record, "Texts6");
    ASSERT_EQ(stream.frames.size(), 1u) << c.what;
    auto text = decode_text_primitive(stream.frames[0], stream.context, 0);
    ASSERT_TRUE(text) << c.what;
    const ResolvedText resolved = resolve_text_string(c.with_table ? &wide.table : nullptr, *text);
    EXPECT_EQ(resolved.text, c.text) << c.what;
    EXPECT_EQ(resolved.source, c.source) << c.what;
  }
  // A set index takes precedence over the stored one, and a one-byte entry is the empty text.
  WideStrings tiny(7, "");
  tiny.bytes = "z";
  // The entry was filled from the two terminator bytes at construction, so it has to be set again
  // to hold the single byte.
  tiny.table.entries[0].string = tiny.bytes;
  auto stream = frame_stream(record(5, {text_payload(119, 4)}), "Texts6");
  auto text = decode_text_primitive(stream.frames[0], stream.context, 0);
  // The record stores index 4 but the table knows only 7, so a WideString result can come only
  // from the index set here.
  text->widestring_index = 7;
  const ResolvedText resolved = resolve_text_string(&tiny.table, *text);
  EXPECT_EQ(resolved.text, "");
  EXPECT_EQ(resolved.source, TextSource::WideString);
}

TEST(TextRecord, WritesBackWithAnEmptySecondSubrecordWhenItHadNone) {
  // 230 bytes is the least that holds the four-byte barcode layer at 226.
  const std::string with_second = record(5, {text_payload(230).str(), "\002hi"});
  auto stream = frame_stream(with_second, "Texts6");
  auto text = decode_text_primitive(stream.frames[0], stream.context, 0);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->header.layer, PcbLayer::of(PcbLayerKind::TopOverlay));
  EXPECT_EQ(text->x, 1500);
  EXPECT_EQ(text->rotation, 45.0);
  EXPECT_TRUE(text->flag_at_35);
  EXPECT_EQ(serialize_source_backed_text(*text), with_second);

  // Fields the Text does not write keep their stored bytes whatever the model holds.
  text->header.flags1 = 0x7F;
  text->flag_at_40 = true;
  text->barcode_layer_v7 = 0x01020003;
  text->widestring_index = 12;
  // Detaching clears the net and component links, which the expected bytes show as 0xFFFF at 3 and
  // 7.
  text->header.detach();
  auto written = serialize_source_backed_text(*text);
  ASSERT_TRUE(written);
  std::string expected = with_second;
  // The 5 skips the object id byte and the four-byte length in front of the payload.
  core::store_le<std::uint32_t>(expected.data() + 5 + 226, 0x01020003);
  core::store_le<std::uint32_t>(expected.data() + 5 + 115, 12);
  core::store_le<std::uint16_t>(expected.data() + 5 + 3, 0xFFFF);
  core::store_le<std::uint16_t>(expected.data() + 5 + 7, 0xFFFF);
  EXPECT_EQ(*written, expected);

  const std::string main_only = record(5, {text_payload(42).str()});
  auto single = frame_stream(main_only, "Texts6");
  auto plain = decode_text_primitive(single.frames[0], single.context, 0);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->second_payload);
  // The added subrecord has length 1 and a single zero byte, an empty string with a length byte of
  // 0.
  EXPECT_EQ(serialize_source_backed_text(*plain), main_only + std::string("\x01\x00\x00\x00\x00", 5));
}

TEST(TextRecord, PayloadChecksAndErrors) {
  EXPECT_TRUE(require_text_payload_field(119, 0, 119, "widestring_index"));
  // The arguments are the payload size, the byte offset to report and the end the field needs: 118
  // is one short of 119.
  auto lacking = require_text_payload_field(118, 40, 119, "widestring_index");
  ASSERT_FALSE(lacking);
  EXPECT_EQ(lacking.error().message(), "invalid value: Text payload lacks complete widestring_index storage");
  EXPECT_EQ(lacking.error().context().operation, "serialize source-backed Text");
  EXPECT_EQ(lacking.error().context().byte_offset, 40u);

  auto stream = frame_stream(record(4, {"abcd"}), "Texts6");
  auto refused = decode_text_primitive(stream.frames[0], stream.context, 3);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid value: physical primitive is not Text [stream=Texts6/Data, offset=0]");
  // The context carries the expected type 5, not the 4 found in the record.
  EXPECT_EQ(refused.error().context().record_type, 5u);
  EXPECT_EQ(refused.error().context().record_index, 3u);

  auto text_stream = frame_stream(record(5, {text_payload(42)}), "Texts6");
  auto text = decode_text_primitive(text_stream.frames[0], text_stream.context, 0);
  // Mid n is stored as n + 1, so Mid 31 would fall on 32, which is Bottom's byte. It therefore has
  // no byte of its own and must give an error.
  EXPECT_EQ(text_legacy_layer(*text, PcbLayer::mid(31)).error().context().record_type, 5u);

  const auto font = default_text_font_name();
  EXPECT_EQ(std::u16string(font.data(), 5), u"Arial");
  for (std::size_t i = 5; i < font.size(); ++i) EXPECT_EQ(font[i], 0) << i;
}

}  // namespace
}  // namespace norvex::pcb::primitives
