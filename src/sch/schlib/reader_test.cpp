/*
 * Builds small compound files in memory from hand-made records and checks what the SchLib read
 * makes of them: an error text, the symbols and key maps, or the findings. The tests go through
 * one helper, which parses the bytes and hands the container on, so no file on disk is needed.
 * Refusals come first, then damage that is told without stopping the read, then how a symbol's
 * storage is found and how huge or negative counts are taken.
 */
#include "sch/schlib/reader.hpp"

#include <gtest/gtest.h>

#include "sch/schlib/file_format.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "sch/storage/blob.hpp"
#include "sch/schlib/schlib_test_support.hpp"

namespace norvex::sch::schlib {
namespace {

using namespace testing;

// The container is expected to parse even in the cases that must be refused, so a refusal seen
// through here comes from `read_schlib`.
std::expected<SchLibrary, SchError> read_raw(const std::string& bytes) {
  auto file = core::parse_compound_file(bytes);
  EXPECT_TRUE(file.has_value());
  return read_schlib(*file);
}

// One text record of type 1 is enough for a symbol's Data stream. Cases append a bad record to it,
// which then stands at index 1.
const std::string kComponent = text_record({{"RECORD", "1"}, {"LibReference", "X"}});

// A defect in a single symbol's stream, such as S/Data, refuses the whole library here. `expected`
// is searched for within the structured error, so it may hold the full text or just the part that
// tells the case apart.
TEST(SchLibReader, RefusesBrokenContainersWithTheirReasons) {
  struct Case {
    std::string file;
    const char* expected;
  };
  // Byte strings with a NUL pass their length, because a `std::string` made from a bare literal
  // ends at the first NUL. The byte_offset is not the record's place in the stream: record 1 of
  // S/Data follows a whole component and still reports 0. The one-byte record \x03 fails in two
  // ways: with a text record after it, it is an unsupported pin at index 1; as the last record,
  // the error names index 2, the record that would have to follow.
  const Case cases[] = {
      {raw_file({{"Other", "x"}}),
       "MalformedRecord { stream: \"FileHeader\", record_index: 0, byte_offset: 0, reason: \"SchLib is missing FileHeader\" }"},
      {raw_file({{"FileHeader", ""}}), "UnsupportedVersion { document_kind: \"SchLib\", version: \"\" }"},
      {raw_file({{"FileHeader", binary_record("x")}}), "reason: \"first record is binary\""},
      {raw_file({{"FileHeader", text_record({{"HEADER", "Other"}})}}),
       "UnsupportedVersion { document_kind: \"SchLib\", version: \"Other\" }"},
      {raw_file({{"FileHeader", text_record({{"RECORD", "300"}})}}), "RECORD 300 is outside 0 to 255"},
      {raw_file({{"FileHeader", kHeaderRecord}, {"SectionKeys", binary_record("abcd")}}),
       "stream: \"SectionKeys\", record_index: 0, byte_offset: 0, reason: \"binary field runs past its record\""},
      {raw_file({{"FileHeader", kHeaderRecord}, {"S/Data", binary_record("\x01")}}),
       "reason: \"first Data record is a binary component\""},
      {raw_file({{"FileHeader", kHeaderRecord},
                 {"S/Data", kComponent + binary_record(std::string("\x03", 1)) + text_record({{"RECORD", "4"}})}}),
       "stream: \"S/Data\", record_index: 1, byte_offset: 0, reason: \"only compact mode-1 PIN records are supported\""},
      {raw_file({{"FileHeader", kHeaderRecord},
                 {"S/Data", kComponent + binary_record(std::string("\x02\x00", 2)) + text_record({{"RECORD", "4"}})}}),
       "reason: \"truncated binary pin field"},
      {raw_file({{"FileHeader", kHeaderRecord}, {"S/Data", binary_record(std::string("\x02", 1))}}),
       "reason: \"truncated binary pin field"},
      {raw_file({{"FileHeader", kHeaderRecord}, {"S/Data", kComponent},
                 {"S/PinFrac", binary_record(std::string("\0\x05", 2))}}),
       "binary header runs past its record"},
      {raw_file({{"FileHeader", kHeaderRecord}, {"S/Data", kComponent + binary_record("")}}),
       "reason: \"binary record has no instruction byte\""},
      {raw_file({{"FileHeader", kHeaderRecord}, {"S/Data", kComponent + binary_record(std::string("\x03", 1))}}),
       "record_index: 2, byte_offset: 0, reason: \"the next record is read past the stream end in binary mode\""},
      {raw_file({{"FileHeader", kHeaderRecord}, {"LibAdditional", ""}, {"S/Data", kComponent},
                 {"S/Additional", text_record({{"RECORD", "230"}}) + text_record({{"RECORD", "200"}})}}),
       "UnknownRecordType { record_id: 200, stream: Some(\"S/Additional\"), record_index: Some(1), byte_offset: Some(0) }"},
  };
  for (const Case& c : cases) {
    auto result = read_raw(c.file);
    // An accepted file has no error to look into, so the test ends here; a wrong text below lets
    // the later cases run.
    ASSERT_FALSE(result.has_value()) << c.expected;
    EXPECT_NE(result.error().structured().find(c.expected), std::string::npos) << result.error().structured();
  }
}

// A Storage stream cut inside a picture's row read as whole, with the picture empty, and a
// FileHeader cut inside its fields read as far as it went; the library now tells each beside the
// findings no symbol accounts for.
TEST(SchLibReader, TellsItsOwnStreamsCutShort) {
  std::string storage = text_record({{"HEADER", "Icon storage"}, {"Weight", "1"}});
  // The finding names the byte where the row starts, so the offset is taken before the row is
  // appended.
  const std::size_t row = storage.size();
  append_binary_row(storage, "a.png", compress_blob("picture bytes").value());
  const std::string header = text_record(
      {{"HEADER", "Mivron for Windows - Schematic Library Editor Binary File Version 5.0"}, {"CompDescr0", "a resistor"}});
  struct Case {
    std::string header;
    std::string storage;
    std::string told;
  };
  // Each case cuts one stream and leaves the other whole. Three bytes off Storage leave the row's
  // name readable but its body short; five bytes off the FileHeader make its only record's frame
  // reach past the end.
  for (const Case& c : std::initializer_list<Case>{
           {kHeaderRecord, storage.substr(0, storage.size() - 3),
            "Storage stream: row 0 \"a.png\" at byte " + std::to_string(row) + " runs past the stream's end, its body not read"},
           {header.substr(0, header.size() - 5), storage,
            "MalformedRecord { stream: \"FileHeader\", record_index: 0, byte_offset: 0, reason: \"record frame runs past the end "
            "of the stream"},
       }) {
    auto library = read_raw(raw_file({{"FileHeader", c.header}, {"S/Data", kComponent}, {"Storage", c.storage}}));
    ASSERT_TRUE(library.has_value()) << library.error().structured();
    const std::vector<std::string> told = whole_library_findings(*library);
    // Exactly one finding shows that the loss is not told twice and that the other stream adds
    // none.
    ASSERT_EQ(told.size(), 1u) << c.told;
    EXPECT_EQ(told[0].rfind(c.told, 0), 0u) << told[0];
  }
}

TEST(SchLibReader, AcceptsHeaderCaseAndPassesOverStoragesWithoutSymbols) {
  const std::string header = text_record({{"header", "MIVRON FOR WINDOWS - SCHEMATIC LIBRARY EDITOR BINARY FILE VERSION 5.0"},
                                          {"compcount", "2"}, {"libref0", "B"}, {"libref1", "A"}});
  // Empty has no records and Pinned starts with record 2, so neither becomes a symbol, yet the
  // read goes on. Broken has no Data stream, and the empty record in its Additional stream does
  // not stop the read.
  auto library = read_raw(raw_file({{"FileHeader", header},
                                    {"A/Data", text_record({{"RECORD", "1"}, {"PartCount", " 3 "}})},
                                    {"B/DATA", text_record({{"RECORD", "1"}, {"PartCount", "x"}})},
                                    {"Empty/Data", ""},
                                    {"Pinned/Data", text_record({{"RECORD", "2"}})},
                                    {"LibAdditional", ""}, {"Broken/Additional", binary_record("")}}));
  ASSERT_TRUE(library.has_value()) << library.error().structured();
  ASSERT_EQ(library->symbols.size(), 2u);
  // Header order does not hold: four symbol storages against CompCount 2.
  EXPECT_FALSE(library->header_in_sync);
  // The header lists B before A, but the symbols come out as A, then B. PartCount " 3 " reads as 3
  // despite its blanks, and "x" reads as 0 instead of failing.
  EXPECT_EQ(library->symbols[0].storage_name, "A");
  EXPECT_EQ(library->symbols[0].part_count, 3);
  EXPECT_EQ(library->symbols[1].part_count, 0);
  EXPECT_TRUE(library->streams.entries().contains("B/Data"));
}

TEST(SchLibReader, FindsStoragesThroughSectionKeys) {
  const std::string header =
      text_record({{"HEADER", std::string(kSchLibHeaderText)}, {"CompCount", "2"}, {"LibRef0", "a"}, {"LibRef1", "ABC"}});
  // An exact key wins over one that differs in case: "a" takes Y, not the X of "A". "ABC" has no
  // exact key, so it is found through its lower-case form as "Abc" and takes X2.
  const std::string keys = text_record(
      {{"KeyCount", "3"}, {"LibRef0", "A"}, {"SectionKey0", "X"}, {"LibRef1", "a"}, {"SectionKey1", "Y"},
       {"LibRef2", "Abc"}, {"SectionKey2", "X2"}});
  auto library = read_raw(raw_file({{"FileHeader", header},
                                    {"SectionKeys", keys},
                                    {"X2/Data", text_record({{"RECORD", "1"}})},
                                    {"Y/Data", text_record({{"RECORD", "1"}})}}));
  ASSERT_TRUE(library.has_value()) << library.error().structured();
  EXPECT_EQ(library->section_keys.size(), 3u);
  // Of two keys that differ only in case, the lower-case map keeps the first.
  EXPECT_EQ(library->section_keys_by_lower_case.at("a"), "A");
  ASSERT_EQ(library->symbols.size(), 2u);
  EXPECT_EQ(library->symbols[0].storage_name, "Y");
  EXPECT_EQ(library->symbols[0].library_reference, "a");
  EXPECT_EQ(library->symbols[1].storage_name, "X2");
  // The symbol keeps the header's spelling, not that of the key that found it.
  EXPECT_EQ(library->symbols[1].library_reference, "ABC");
}

// A count is only a claim: reading costs what the record holds, and an item far beyond the
// others is still found.
TEST(SchLibReader, HugeListCountsReadOnlyTheKeysPresent) {
  const std::string header = text_record({{"HEADER", std::string(kSchLibHeaderText)}, {"CompCount", "1"},
                                          {"LibRef0", "Ref"}, {"PartCount0", "2"}, {"AliasCount0", "2147483647"},
                                          {"Comp0Alias900", "B"}});
  const std::string keys = text_record({{"KeyCount", "2147483647"}, {"LibRef1000", "Ref"}, {"SectionKey1000", "S"}});
  auto library = read_raw(raw_file({{"FileHeader", header},
                                    {"SectionKeys", keys},
                                    {"S/Data", text_record({{"RECORD", "1"}, {"PartCount", "2"}, {"AliasList", "B"}})}}));
  ASSERT_TRUE(library.has_value()) << library.error().structured();
  EXPECT_EQ(library->section_keys.at("Ref"), "S");
  ASSERT_EQ(library->symbols.size(), 1u);
  EXPECT_EQ(library->symbols[0].storage_name, "S");
  // The one alias present, at index 900, agrees with the symbol's AliasList, so the claimed count
  // of 2147483647 does not put the header out of sync.
  EXPECT_TRUE(library->header_in_sync);
}

TEST(SchLibReader, BinarySectionKeysCountsAsSigned) {
  const std::string header = kHeaderRecord;
  // The last four bytes of the second payload, read little-endian, are 0x80000000, which is
  // -2147483648 as a signed count. Like zero, it must give no keys and no error.
  for (const std::string& payload : {std::string("\0\0\0\0\0", 5), std::string("\0\0\0\0\x80", 5)}) {
    auto library = read_raw(raw_file({{"FileHeader", header}, {"SectionKeys", binary_record(payload)}}));
    ASSERT_TRUE(library.has_value());
    EXPECT_TRUE(library->section_keys.empty());
  }
}

}  // namespace
}  // namespace norvex::sch::schlib
