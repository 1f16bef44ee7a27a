#include "core/record_encoding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace norvex::core {
namespace {

std::vector<std::string> spans_of(std::string_view payload) {
  std::vector<std::string> out;
  for (auto s : split_record_fields(payload)) out.emplace_back(s);
  return out;
}

FieldList decode(std::string_view payload) {
  const auto spans = split_record_fields(payload);
  return decode_record_fields(spans);
}

// The payload bytes that writing the fields produces (header and NUL cut off).
std::string payload_of(const FieldList& fields) {
  const std::vector<std::pair<std::string_view, std::string_view>> texts(fields.begin(), fields.end());
  const auto entries = encode_record_fields(texts);
  const std::string record = write_text_record(entries);
  return record.substr(4, record.size() - 5);
}

TEST(RecordEncoding, SplitsFields) {
  using V = std::vector<std::string>;
  struct Case {
    std::string payload;
    V spans;
  };
  const Case cases[] = {
      {"", {}},
      {"|", {}},
      {"||", {""}},
      {"|A=1||B=2", {"A=1", "", "B=2"}},
      {"|A|B=1", {"A|B=1"}},
      {"|A=1|B|C", {"A=1", "B|C"}},
      {"|=X|B=1", {"X|B=1"}},
      {"|A=1|||", {"A=1", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(spans_of(c.payload), c.spans) << c.payload;
}

// The splitter looks at 64 bytes at a time; spans, key ends and ASCII marks must not depend on
// where a block begins. Each payload lies in a heap block of its exact size, so that a read past
// its end is caught.
TEST(RecordEncoding, SpansCarryTheirKeyEndAndAsciiWhereverBlocksBegin) {
  struct Span {
    std::string text;
    std::size_t equals;
    bool ascii;
    bool operator==(const Span&) const = default;
  };
  struct Case {
    std::string payload;
    std::vector<Span> spans;
  };
  const std::string k60(60, 'k');
  const std::string v90(90, 'v');
  const std::string a63(63, 'a');
  const Case cases[] = {
      {"|A=1|B=\xE9|C=2", {{"A=1", 1, true}, {"B=\xE9", 1, false}, {"C=2", 1, true}}},
      {"|A|B=1", {{"A|B=1", 3, true}}},
      {"|\xC4|B=1|NoEquals", {{"\xC4|B=1", 3, false}, {"NoEquals", 8, true}}},
      {"|=X=1|Y=2", {{"X=1", 1, true}, {"Y=2", 1, true}}},
      {"A=1=2|", {{"A=1=2", 1, true}}},
      {std::string(15, 'x'), {{std::string(15, 'x'), 15, true}}},
      {"|" + std::string(15, 'x'), {{std::string(15, 'x'), 15, true}}},
      // A key running past the first block, a long value, and a field starting at byte 64.
      {"|" + k60 + "=" + v90 + "|Z=1", {{k60 + "=" + v90, 60, true}, {"Z=1", 1, true}}},
      {"|" + std::string(61, 'a') + "=" + "|B=2", {{std::string(61, 'a') + "=", 61, true}, {"B=2", 1, true}}},
      // A high byte in an earlier block, after the span in the same block, and in a later block.
      {"|A=\xE9" + v90 + "|B=1|C=2\xE9", {{"A=\xE9" + v90, 1, false}, {"B=1", 1, true}, {"C=2\xE9", 1, false}}},
      {"|" + a63 + "=1|B=\xE9", {{a63 + "=1", 63, true}, {"B=\xE9", 1, false}}},
      {"|B=\xE9|" + a63 + "=" + v90, {{"B=\xE9", 1, false}, {a63 + "=" + v90, 63, true}}},
      {"|" + a63 + "=" + v90 + "\xE9", {{a63 + "=" + v90 + "\xE9", 63, false}}},
      // Runs of bars across a block boundary stand for empty fields.
      {"|" + a63 + "=" + std::string(3, '|') + "B=1", {{a63 + "=", 63, true}, {"", 0, true}, {"", 0, true}, {"B=1", 1, true}}},
      {std::string(130, '|'), std::vector<Span>(129, Span{"", 0, true})},
  };
  for (const Case& c : cases) {
    const auto exact = std::make_unique<char[]>(c.payload.size());
    std::memcpy(exact.get(), c.payload.data(), c.payload.size());
    std::vector<FieldSpan> spans;
    split_record_fields(std::string_view(exact.get(), c.payload.size()), spans);
    std::vector<Span> got;
    for (const FieldSpan& span : spans) got.push_back(Span{std::string(span.text), span.equals, span.ascii});
    EXPECT_EQ(got.size(), c.spans.size()) << c.payload;
    for (std::size_t i = 0; i < std::min(got.size(), c.spans.size()); ++i) {
      EXPECT_EQ(got[i].text, c.spans[i].text) << c.payload << " span " << i;
      EXPECT_EQ(got[i].equals, c.spans[i].equals) << c.payload << " span " << i;
      EXPECT_EQ(got[i].ascii, c.spans[i].ascii) << c.payload << " span " << i;
    }
  }
}

TEST(RecordEncoding, DecodesPlaceholdersTwinsAndEscapes) {
  EXPECT_EQ(decode("||A=1||"), (FieldList{{"UNHANDLED0", ""}, {"A", "1"}, {"UNHANDLED1", ""}}));
  EXPECT_EQ(decode("|=X|B=1"), (FieldList{{"X|B", "1"}}));
  // With a twin present, the plain field keeps doubled escape bytes as 0x8E (U+017D).
  EXPECT_EQ(decode("|%UTF8%Name=\xC3\x84|Name=@DESIGNATOR\x8E\x8E"),
            (FieldList{{"%UTF8%Name", "\xC3\x84"}, {"Name", "@DESIGNATOR\xC5\xBD"}}));
  // Without a twin the designator rule turns them into two bars.
  EXPECT_EQ(decode("|Name=@DESIGNATOR\x8E\x8E"), (FieldList{{"Name", "@DESIGNATOR||"}}));
  // A twin span that is not UTF-8 decodes with replacement characters.
  EXPECT_EQ(decode("|%UTF8%A=\xFF"), (FieldList{{"%UTF8%A", "\xEF\xBF\xBD"}}));
}

TEST(RecordEncoding, WritesTwinsAndPlaceholdersStably) {
  struct Case {
    FieldList fields;
    std::string payload;
  };
  const Case cases[] = {
      {{{"Name", "\xCE\xA9"}}, "|%UTF8%Name=\xCE\xA9|||Name=O"},
      {{{"Name", "\xCE\xA9"}, {"%UTF8%NAME", "\xCE\xA9"}}, "|Name=O|%UTF8%NAME=\xCE\xA9||"},
      {{{"A", "x|"}, {"B", "1"}}, "|A=x\x8E||B=1"},
      {{{"_Internal", "x"}, {"UNHANDLED3", "abc"}, {"C", "2"}}, "||C=2"},
  };
  for (const Case& c : cases) {
    const std::string payload = payload_of(c.fields);
    EXPECT_EQ(payload, c.payload);
    // Reading the payload and writing it again gives the same bytes.
    EXPECT_EQ(payload_of(decode(payload)), payload);
  }
  EXPECT_EQ(decode("|A=x\x8E||B=1"), (FieldList{{"A", "x|"}, {"UNHANDLED0", ""}, {"B", "1"}}));
}

// Writing in place must give the bytes of the entry list, also where plain fields sit between
// twins, escapes and placeholders (which steer the fields after them).
TEST(RecordEncoding, WritesInPlaceAsTheEntryListDoes) {
  const FieldList cases[] = {
      {},
      {{"A", "1"}, {"Location.X", "-20"}, {"Text", " padded\t"}},
      {{"Name", "\xCE\xA9"}, {"UNHANDLED0", ""}, {"UNHANDLED1", ""}, {"B", "2"}, {"UNHANDLED2", ""}},
      {{"A", "x|"}, {"UNHANDLED0", ""}, {"B", "1"}, {"UNHANDLED1", ""}},
      {{"%UTF8%Text", "a|b"}, {"Text", "plain"}, {"UNHANDLED0", ""}},
      {{"_Internal", "x"}, {"Del", "\x7F"}, {"Key\xC3\x84", "v"}, {"", "empty key"}},
      // Twins as records hold them (two empty fields after each), with fewer empty fields, with a
      // filled placeholder, with another twin next, under a placeholder's name, with a key of
      // other bytes than ASCII.
      {{"%UTF8%Text", "\xCE\xA9 1"}, {"UNHANDLED0", ""}, {"UNHANDLED1", ""}, {"Text", "O 1"}},
      {{"%UTF8%Text", "\xCE\xA9"}, {"UNHANDLED0", ""}, {"Text", "O"}, {"UNHANDLED1", ""}},
      {{"%UTF8%Text", "\xCE\xA9"}, {"UNHANDLED0", "filled"}, {"UNHANDLED1", ""}},
      {{"%UTF8%Name", "n"}, {"%UTF8%Text", "t"}, {"UNHANDLED0", ""}, {"UNHANDLED1", ""}, {"UNHANDLED2", ""}},
      {{"%UTF8%UNHANDLED", "x"}, {"UNHANDLED0", ""}},
      {{"%UTF8%K\xC3\xA9y", "v"}, {"A", "1"}},
  };
  for (const FieldList& fields : cases) {
    const std::vector<std::pair<std::string_view, std::string_view>> texts(fields.begin(), fields.end());
    std::string out = "before";
    const std::uint64_t length = append_encoded_text_record(out, texts);
    const std::string expected = write_text_record(encode_record_fields(texts));
    EXPECT_EQ(out, "before" + expected);
    EXPECT_EQ(length, expected.size() - 4);
  }
}

TEST(RecordEncoding, WritesRecordFrames) {
  EXPECT_EQ(write_text_record({}), std::string("\x01\x00\x00\x00\x00", 5));
  const std::vector<RecordEntry> one = {RecordEntry{"A", "A", "1"}};
  EXPECT_EQ(write_text_record(one), std::string("\x05\x00\x00\x00|A=1\x00", 9));
  EXPECT_EQ(encode_record(StreamRecord{StreamRecord::Binary{0x01000003, "ABC"}}), std::string("\x03\x00\x00\x01" "ABC", 7));
}

TEST(RecordEncoding, SplitsBoardPayloads) {
  const auto strs = [](std::string_view p) {
    std::vector<std::string> out;
    for (auto s : split_text_record_payload(p)) out.emplace_back(s);
    return out;
  };
  EXPECT_EQ(strs("|A=1|B=2|"), (std::vector<std::string>{"A=1", "B=2"}));
  EXPECT_EQ(strs("A=1||B"), (std::vector<std::string>{"A=1", "", "B"}));
  EXPECT_EQ(strs(std::string_view("\0|A=1", 5)), std::vector<std::string>{});
  RecordFields fields{{{"A", "1"}}, {{"A", 0}}};
  EXPECT_EQ(fields.get("A"), "1");
  EXPECT_EQ(fields.get("a"), std::nullopt);
}

TEST(RecordEncoding, LineRecordReusesItsBuffer) {
  std::string buffer = new_line_buffer();
  EXPECT_EQ(write_line_record(buffer, 8, 8, "ABCDEFGH"), "ABCDEFGH");
  // 3 bytes present: then the last header byte, then bytes 4 to 7 of the earlier line.
  EXPECT_EQ(write_line_record(buffer, 0x00000008, 8, "xyz"), std::string("xyz\x00" "EFGH", 8));
}

}  // namespace
}  // namespace norvex::core
