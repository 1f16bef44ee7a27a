#include "sch/record/record_codec.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sch/record/record_common.hpp"
#include "core/testing_frames.hpp"

namespace norvex::sch {
namespace {

using namespace std::string_literals;

using norvex::testing::framed_text_record;

std::string reencode(std::string_view stream) {
  auto out = encode_raw_record_stream(parse_raw_record_stream(stream));
  EXPECT_TRUE(out.has_value());
  return out.value_or("");
}

TEST(RecordCodec, UnchangedStreamsWriteBackByteForByte) {
  const std::string cases[] = {
      "\x05\x00\x00\x00|A=1\x00"s,
      "\x06\x00\x00\x00|a=1|\x00"s,                                       // empty field at the end
      "\x03\x00\x00\x01" "ABC"s,                                          // binary
      framed_text_record("|A= x |B=\x8E\x8E"),                     // spaces, doubled escape
      framed_text_record("|%UTF8%T=\xC3\xA4|||T=\xE4||C=1"),       // twin and placeholders
      framed_text_record("|A=1||||B=2|||"),                          // placeholders
      framed_text_record("|UNHANDLED0=|X=@DESIGNATOR\x8E\x8E|Y=\x8E"),  // pipe escapes
      "\x05\x00\x00\x00|A=1\x00\x0A\x00\x00\x00|B=2"s,                     // truncated last record
      "\x05\x00\x00\x00|A=1\x00\x07\x00"s,                                 // stray bytes
      "\x08\x00\x00\x01" "AB"s,                                           // truncated binary
  };
  for (const std::string& stream : cases) EXPECT_EQ(reencode(stream), stream) << ::testing::PrintToString(stream);
}

TEST(RecordCodec, ReadsRecordsAndSources) {
  const std::string stream = "\x05\x00\x00\x00|A=1\x00\x03\x00\x00\x01" "ABC\x01\x02"s;
  auto records = parse_raw_record_stream(stream);
  ASSERT_EQ(records.size(), 3u);
  const auto& text = std::get<RawFields>(records[0]);
  EXPECT_EQ(text.fields(), (FieldList{{"A", "1"}}));
  ASSERT_TRUE(text.source().has_value());
  EXPECT_EQ(text.source()->start, 0u);
  EXPECT_EQ(text.source()->end, 9u);
  EXPECT_EQ(std::get<BinaryRecord>(records[1]).bytes, "ABC");
  EXPECT_EQ(std::get<BinaryRecord>(records[1]).mode, 1);
  EXPECT_TRUE(std::get<RawFields>(records[2]).empty());
}

// Readers make room for a stream's records from the frame count alone, so it must be the number
// of records the stream reads as, cut-short frames and stray bytes included.
TEST(RecordCodec, FrameCountIsTheNumberOfRecordsRead) {
  const std::string cases[] = {
      ""s,
      "\x05\x00\x00\x00|A=1\x00\x03\x00\x00\x01" "ABC"s,
      "\x05\x00\x00\x00|A=1\x00\x0A\x00\x00\x00|B=2"s,  // truncated last record
      "\x05\x00\x00\x00|A=1\x00\x07\x00"s,              // stray bytes
      "\x00\x00\x00\x00\x00\x00\x00\x00"s,              // empty frames
  };
  for (const std::string& stream : cases) {
    EXPECT_EQ(count_frames(stream), parse_raw_record_stream(stream).size()) << ::testing::PrintToString(stream);
  }
}

TEST(RecordCodec, ChangedRecordsAreEncodedAnew) {
  auto records = parse_raw_record_stream("\x06\x00\x00\x00|a=1|\x00"s);
  std::get<RawFields>(records[0]).set("A", "2");
  EXPECT_EQ(encode_raw_record(records[0], 0).value(), "\x05\x00\x00\x00|a=2\x00"s);
}

// The stored bytes are reused exactly while the fields still decode from them; the trailing
// empty field of "|a=1|" shows which road a record took, since encoding anew drops it.
TEST(RecordCodec, StoredBytesAreReusedOnlyWhileTheFieldsMatchThem) {
  const std::string stored = "\x06\x00\x00\x00|a=1|\x00"s;
  struct Case {
    const char* what;
    void (*edit)(RawFields&);
    std::string expected;
  };
  const Case cases[] = {
      {"untouched", [](RawFields&) {}, stored},
      {"same value set again", [](RawFields& f) { f.set("A", "1"); }, stored},
      {"changed and changed back", [](RawFields& f) { f.set("A", "2"); f.set("a", "1"); }, stored},
      {"field added", [](RawFields& f) { f.set("B", "2"); }, "\x09\x00\x00\x00|a=1|B=2\x00"s},
      {"field removed", [](RawFields& f) { f.remove("a"); }, "\x01\x00\x00\x00\x00"s},
  };
  for (const Case& c : cases) {
    auto records = parse_raw_record_stream(stored);
    auto& fields = std::get<RawFields>(records[0]);
    c.edit(fields);
    EXPECT_EQ(encode_raw_record(records[0], 0).value(), c.expected) << c.what;
    // A copy writes the same bytes as the record it was copied from.
    EXPECT_EQ(encode_raw_record(RawRecord(RawFields(fields)), 0).value(), c.expected) << c.what;
  }
  // Duplicate keys are merged on reading, so the stored bytes no longer describe the record.
  auto merged = parse_raw_record_stream(framed_text_record("|A=1|a=2"));
  EXPECT_EQ(encode_raw_record(merged[0], 0).value(), framed_text_record("|A=1"));
}

// Writing a record with one field removed and another set at the end gives exactly what editing
// a copy of its fields and writing that gives, whether or not the record can be written from
// its stored bytes around the removed field.
TEST(RecordCodec, FieldReplacedWritesAsTheEditedFieldsWrite) {
  const std::string payloads[] = {
      "|RECORD=4|OwnerIndex=5|Location.X=10",             // in the middle
      "|OwnerIndex=5|A=1",                                // first
      "|A=1|OwnerIndex=5",                                // last
      "|OwnerIndex=5",                                    // alone
      "|A=1|B=2",                                         // absent
      "|A=1|ownerindex= 5 ",                              // other spelling and padding
      "|%UTF8%T=\xCE\xA9|||OwnerIndex=5|T=O",              // twin before
      "|OwnerIndex=5|%UTF8%T=\xCE\xA9|||T=O",              // twin after
      "|%UTF8%T=ab|||OwnerIndex=5",                       // twin of ASCII
      "|%UTF8%T=\xCE\xA9||OwnerIndex=5||T=O",              // twin with one empty field
      "|%UTF8%T=\xCE\xA9||||OwnerIndex=5",                 // twin with three
      "|%UTF8%T=\xCE\xA9|OwnerIndex=5",                    // twin with none
      "||A=1|OwnerIndex=5||B=2",                          // lone empty fields
      "|A=1|OwnerIndex=5|",                               // closing bar
      "|%UTF8%T=ab||",                                    // twin and closing bar
      "|_Hidden=1|OwnerIndex=5",                          // internal key
      "|XUNHANDLEDX=1|OwnerIndex=5",                      // placeholder name
      "|%utf8%T=ab|||OwnerIndex=5",                       // not quite a twin
      "|%X=1|OwnerIndex=5",                               // '%' key
      "|A=\x7F|OwnerIndex=5",                             // DEL
      "|A=a\0b|OwnerIndex=5"s,                            // NUL
      "|A=\xE4|OwnerIndex=5",                             // Windows-1252
      "|A=1|a=2|OwnerIndex=5",                            // merged duplicate
      "|A|OwnerIndex=5",                                  // no '='
      "|=1|OwnerIndex=5",                                 // '=' first
      "A=1|OwnerIndex=5",                                 // no leading bar
  };
  struct Edit {
    std::string_view key;
    std::optional<std::string_view> value;
  };
  const Edit edits[] = {{"OwnerIndex", std::nullopt}, {"OwnerIndex", "7"}, {"OwnerIndex", "-12"},
                        {"New", "x"},                 {"OwnerIndex", "a|b"}, {"OwnerIndex", "\xE4"}};
  for (const std::string& payload : payloads) {
    for (const Edit& edit : edits) {
      const auto records = parse_raw_record_stream(framed_text_record(payload));
      const auto& fields = std::get<RawFields>(records.at(0));
      RawFields edited = fields;
      edited.remove(edit.key);
      if (edit.value) edited.set(edit.key, *edit.value);
      std::string expected = "x";
      std::string written = "x";
      const bool expected_ok = append_raw_record(expected, edited, 3).has_value();
      EXPECT_EQ(append_raw_record_with(written, fields, edit.key, edit.value, 3).has_value(), expected_ok);
      EXPECT_EQ(::testing::PrintToString(written), ::testing::PrintToString(expected))
          << ::testing::PrintToString(payload) << " " << edit.key << "=" << edit.value.value_or("(none)");
    }
  }
}

// Enough records, of growing size, that their fields fill several blocks of the store: record i
// holds RECORD=i%50 and keys K0 to K(i%40-1), each with the value i.
std::string growing_record(int i) {
  std::string payload = "|RECORD=" + std::to_string(i % 50);
  for (int k = 0; k < i % 40; ++k) payload += "|K" + std::to_string(k) + "=" + std::to_string(i);
  return framed_text_record(payload);
}

std::string records_of_growing_size() {
  std::string stream;
  for (int i = 0; i < 3000; ++i) stream += growing_record(i);
  return stream;
}

// Whether the map holds record i of `records_of_growing_size` whole.
bool holds_growing_record(const RawFields& fields, int i) {
  if (fields.size() != 1u + static_cast<std::size_t>(i % 40) || fields.get("RECORD") != std::to_string(i % 50)) return false;
  for (int k = 0; k < i % 40; ++k) {
    if (fields.get("K" + std::to_string(k)) != std::to_string(i)) return false;
  }
  return true;
}

TEST(RecordCodec, ManyRecordsShareOneStoreAndKeepTheirFields) {
  const std::string stream = records_of_growing_size();
  auto records = parse_raw_record_stream(stream);
  ASSERT_EQ(records.size(), 3000u);
  for (int i : {0, 1, 39, 1500, 2999}) {
    const auto& fields = std::get<RawFields>(records[static_cast<std::size_t>(i)]);
    EXPECT_EQ(fields.size(), 1u + static_cast<std::size_t>(i % 40)) << i;
    EXPECT_EQ(fields.get("record"), std::to_string(i % 50)) << i;
    if (i % 40 != 0) EXPECT_EQ(fields.get("k0"), std::to_string(i)) << i;
  }
  // The stream's records outlive the stream's list and each other.
  RawRecord last = std::move(records.back());
  records.clear();
  EXPECT_EQ(std::get<RawFields>(last).get("K38"), "2999");
  EXPECT_EQ(encode_raw_record(last, 0).value(), stream.substr(stream.size() - encode_raw_record(last, 0)->size()));
}

TEST(RecordCodec, VisitedRecordsKeepTheirFieldsWhateverTheVisitorKeeps) {
  // The visitor drops the first records, holding each only until the next one has been read, and
  // then keeps every hundredth: no record may lose its fields to the records read after it.
  const auto stream = std::make_shared<const std::string>(records_of_growing_size());
  std::optional<RawFields> held;
  std::vector<std::pair<int, RawFields>> kept;
  int i = 0;
  visit_raw_record_stream(stream, [&](RawRecord&& record) {
    RawFields fields = std::move(std::get<RawFields>(record));
    EXPECT_TRUE(holds_growing_record(fields, i)) << i;
    if (held) EXPECT_TRUE(holds_growing_record(*held, i - 1)) << i - 1;
    held.reset();
    if (i < 1500 && i % 2 == 0) {
      held = std::move(fields);
    } else if (i >= 1500 && i % 100 == 0) {
      kept.emplace_back(i, std::move(fields));
    }
    ++i;
  });
  ASSERT_EQ(i, 3000);
  ASSERT_EQ(kept.size(), 15u);
  for (const auto& [index, fields] : kept) {
    EXPECT_TRUE(holds_growing_record(fields, index)) << index;
    EXPECT_EQ(encode_raw_record(fields, 0).value(), growing_record(index)) << index;
  }
}

TEST(RecordCodec, TruncatedTextRecordIsReadFromTheLine) {
  // 10 bytes declared, 4 present: the rest of the line is the reader's zeroed buffer.
  auto records = parse_raw_record_stream("\x0A\x00\x00\x00|A=1"s);
  ASSERT_EQ(records.size(), 1u);
  auto& fields = std::get<RawFields>(records[0]);
  EXPECT_EQ(fields.get("A"), "1\0\0\0\0\0"s);
  fields.set("A", "2");
  EXPECT_EQ(encode_raw_record(records[0], 0).value(), "\x05\x00\x00\x00|A=2\x00"s);
}

TEST(RecordCodec, TruncatedBinaryRecordReadsThroughTheLineBuffer) {
  // The earlier line is "|A=1234" and its NUL; 3 of 8 bytes present, then the mode byte of the
  // header, then bytes 4 to 7 of the earlier line.
  const std::string stream = framed_text_record("|A=1234") + "\x08\x00\x00\x01xyz"s;
  auto records = parse_raw_record_stream(stream);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(std::get<BinaryRecord>(records[1]).bytes, "xyz\x01" "234\0"s);
  EXPECT_EQ(encode_raw_record_stream(records).value(), stream);
  std::get<BinaryRecord>(records[1]).bytes = "new";
  EXPECT_EQ(encode_raw_record(records[1], 1).value(), "\x03\x00\x00\x01new"s);
}

TEST(RecordCodec, EmbeddedFileFrameLengthRunsIntoTheModeByte) {
  // Marker 0xD0, a name of 1 byte, then a size: size + name + 6 equals the whole header.
  const std::uint32_t size = 0x01000000 - 7;  // header 0x01000000
  std::string payload = "\xD0\x01N"s;
  for (int i = 0; i < 4; ++i) payload.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
  payload.resize(0x01000000, 'x');
  const std::string stream = "\x00\x00\x00\x01"s + payload;
  auto records = parse_raw_record_stream(stream);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::get<BinaryRecord>(records[0]).bytes.size(), 0x01000000u);
  // Such a record cannot be written back: it does not fit a frame.
  auto error = encode_raw_record(records[0], 3);
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(error.error().structured(),
            R"(LimitExceeded { resource: "record_bytes", actual: 16777216, limit: 16777215, stream: Some("output"), record_index: Some(3), byte_offset: Some(0) })");
}

TEST(RecordCodec, EncodingErrors) {
  EXPECT_EQ(encode_raw_record(BinaryRecord{"x", 0}, 2).error().structured(),
            R"(MalformedRecord { stream: "output", record_index: 2, byte_offset: 0, reason: "binary instruction mode byte must be nonzero" })");
  RawFields nul = RawFields::from_pairs({{"Key", "a\0b"s}});
  EXPECT_EQ(encode_raw_record(nul, 0).error().structured(),
            R"(InvalidValue { operation: "encode schematic instruction stream", field: "Key", reason: "field names and values cannot contain NUL" })");
  RawFields internal = RawFields::from_pairs({{"_Hidden", "a\0b"s}, {"A", "1"}});
  EXPECT_EQ(encode_raw_record(internal, 0).value(), "\x05\x00\x00\x00|A=1\x00"s);
}

TEST(RecordCodec, RecordNumbersAndIntegers) {
  EXPECT_EQ(parse_record_number(" 17 ", "s", 0).value(), 17);
  EXPECT_EQ(parse_record_number("abc", "s", 0).value(), 0);
  EXPECT_EQ(parse_record_number(std::nullopt, "s", 0).value(), 0);
  EXPECT_EQ(parse_record_number("256", "s", 4).error().structured(),
            R"(MalformedRecord { stream: "s", record_index: 4, byte_offset: 0, reason: "RECORD 256 is outside 0 to 255" })");
  EXPECT_EQ(parse_record_number("-1", "s", 0).error().structured(),
            R"(MalformedRecord { stream: "s", record_index: 0, byte_offset: 0, reason: "RECORD -1 is outside 0 to 255" })");
  EXPECT_EQ(parse_trimmed_i32("+42"), 42);
  EXPECT_EQ(parse_trimmed_i32("-"), std::nullopt);
  EXPECT_EQ(parse_trimmed_i32("12\0\0"s), 12);
  EXPECT_EQ(parse_trimmed_i32("2147483648"), std::nullopt);
}

TEST(RecordCodec, HeaderValue) {
  const RawFields header = RawFields::from_pairs({{"HEADER", "Sheet v5"}});
  EXPECT_TRUE(check_header_value(header, "SHEET V5", "SchDoc").has_value());
  EXPECT_EQ(check_header_value(header, "Other", "SchDoc").error().structured(),
            R"(UnsupportedVersion { document_kind: "SchDoc", version: "Sheet v5" })");
}

}  // namespace
}  // namespace norvex::sch
