#include "core/record_encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::core {
namespace {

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

TEST(RecordEncoding, LineRecordReusesItsBuffer) {
  std::string buffer = new_line_buffer();
  EXPECT_EQ(write_line_record(buffer, 8, 8, "ABCDEFGH"), "ABCDEFGH");
  // 3 bytes present: then the last header byte, then bytes 4 to 7 of the earlier line.
  EXPECT_EQ(write_line_record(buffer, 0x00000008, 8, "xyz"), std::string("xyz\x00" "EFGH", 8));
}

}  // namespace
}  // namespace norvex::core
