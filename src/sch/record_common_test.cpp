/*
 * Pins how the fields shared by all records are read and written. Reading forgives much and falls
 * back to defaults, while writing keeps the stored text of a value that did not change and
 * otherwise replaces or drops its key. The last tests cover the integer parser and the integer
 * field writer underneath.
 */
#include "sch/record_common.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::sch {
namespace {

using namespace std::string_literals;

// Calling value() throws if parsing fails, so a test that expects an error has to call the parser
// directly.
RecordCommon parsed_common(FieldList pairs) { return parse_record_common(RawFields::from_pairs(std::move(pairs))).value(); }

TEST(RecordCommon, ReadsCommonFieldsLeniently) {
  struct Case {
    FieldList fields;
    std::int64_t owner_index;
    std::optional<std::int16_t> owner_part_id;
    bool not_accessible;
  };
  // Bad input does not all end alike: "12ab" and 3000000000, which is beyond 32 signed bits, read
  // as 0, whereas OwnerPartId 70000 wraps to 16 bits, 70000 - 65536 = 4464. Only an exact "T" sets
  // the flag.
  const Case cases[] = {
      {{{"OwnerIndex", " 12 "}}, 12, std::nullopt, false},
      {{{"OwnerIndex", "12ab"}}, 0, std::nullopt, false},
      {{{"OwnerIndex", "3000000000"}}, 0, std::nullopt, false},
      {{{"OwnerPartId", "70000"}}, 0, 4464, false},
      {{{"OwnerPartId", "-1"}, {"IsNotAccesible", "T"}}, 0, -1, true},
      {{{"IsNotAccesible", "t"}}, 0, std::nullopt, false},
      {{{"IsNotAccesible", "TRUE"}}, 0, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const RecordCommon common = parsed_common(c.fields);
    EXPECT_EQ(common.owner_index, c.owner_index);
    EXPECT_EQ(common.owner_part_id, c.owner_part_id);
    EXPECT_EQ(common.is_not_accessible, c.not_accessible);
    EXPECT_TRUE(common.loaded);
  }
  const RecordCommon only_record = parsed_common({{"RECORD", "2"}});
  // An absent IndexInSheet reads as 0, while the two optional fields below stay empty, so their
  // absence can be told from a zero.
  EXPECT_EQ(only_record.index_in_sheet, 0);
  EXPECT_FALSE(only_record.owner_part_display_mode.has_value());
  EXPECT_FALSE(only_record.unique_id.has_value());
  // Text that is no number becomes 0, but a number that does not fit in a byte is an error.
  EXPECT_EQ(parsed_common({{"OwnerPartDisplayMode", "x"}}).owner_part_display_mode, 0);
  EXPECT_EQ(parse_record_common(RawFields::from_pairs({{"OwnerPartDisplayMode", "256"}})).error().structured(),
            R"(InvalidValue { operation: "record-metadata-width", field: "OwnerPartDisplayMode", reason: "expected a value in [0, 255], got 256" })");
}

TEST(RecordCommon, WritesOnlyWhatChanged) {
  RecordCommon c = parsed_common({{"RECORD", "4"}, {"OwnerIndex", "+07"}, {"Text", "x"}});
  // The value is still 7, so its spelling "+07" and its place are kept.
  EXPECT_EQ(write_record_common(c, 4).fields(), (FieldList{{"RECORD", "4"}, {"OwnerIndex", "+07"}, {"Text", "x"}}));
  c.owner_index = 8;
  // A changed value loses its old place and is written in plain form after the kept fields.
  EXPECT_EQ(write_record_common(c, 4).fields(), (FieldList{{"RECORD", "4"}, {"Text", "x"}, {"OwnerIndex", "8"}}));
  c.owner_index = 0;
  // Zero is expressed by leaving the key out.
  EXPECT_EQ(write_record_common(c, 4).fields(), (FieldList{{"RECORD", "4"}, {"Text", "x"}}));
  c.index_in_sheet = -2;
  EXPECT_FALSE(write_record_common(c, 4).contains("IndexInSheet"));
}

TEST(RecordCommon, NewRecordWritesInCommonOrder) {
  RecordCommon fresh;
  EXPECT_EQ(write_record_common(fresh, 7).fields(), (FieldList{{"RECORD", "7"}}));
  // A zero state makes the identity predictable: its first eight letters are JJLIVDXT.
  std::uint64_t state = 0;
  RecordCommon authored = new_authored_record_common(state);
  authored.is_not_accessible = true;
  authored.graphically_locked = true;
  authored.owner_part_display_mode = 3;
  EXPECT_EQ(write_record_common(authored, 9).fields(),
            (FieldList{{"RECORD", "9"},
                       {"OwnerIndex", "-1"},
                       {"IsNotAccesible", "T"},
                       {"IndexInSheet", "-1"},
                       {"OwnerPartId", "-1"},
                       {"OwnerPartDisplayMode", "3"},
                       {"GraphicallyLocked", "T"},
                       {"UniqueID", "JJLIVDXT"}}));
}

TEST(RecordCommon, ParsesTrimmedIntegers) {
  // The s suffix keeps the two trailing NUL characters in the string; they are trimmed like the
  // leading tab.
  EXPECT_EQ(parse_trimmed_i64("\t-5\0\0"s), -5);
  EXPECT_EQ(parse_trimmed_i64("-9223372036854775808"), INT64_MIN);
  // The last one is one above the largest signed 64-bit value, so overflow gives no value instead
  // of wrapping.
  for (const char* bad : {"- 5", "-", "", "5.0", "9223372036854775808"}) EXPECT_EQ(parse_trimmed_i64(bad), std::nullopt) << bad;
  EXPECT_EQ(parse_integer_field("x", "Width").error().structured(),
            R"(InvalidValue { operation: "parse-record-metadata", field: "Width", reason: "expected a signed integer" })");
}

TEST(RecordCommon, IntegerFieldWriter) {
  struct Case {
    FieldList stored;
    // In order: the value now, the value as read, and whether a present key counts towards
    // writing. With 5 read and 5 now, false leaves "+5" alone and true rewrites it as "5".
    TrackedInteger field;
    bool forced;
    FieldList written;
  };
  const Case cases[] = {
      {{{"N", "0"}}, {0, 0, true}, false, {{"N", "0"}}},  // stored 0 stays written as 0
      {{{"N", "3"}}, {0, 3, true}, false, {}},            // set to 0 disappears
      {{}, {0, 0, false}, false, {}},                     // absent and 0 stays absent
      {{}, {5, 0, false}, false, {{"N", "5"}}},
      {{{"N", "+5"}}, {5, 5, false}, false, {{"N", "+5"}}},
      {{{"N", "+5"}}, {5, 5, true}, false, {{"N", "5"}}},  // a present key is rewritten
  };
  for (const Case& c : cases) {
    RawFields f = RawFields::from_pairs(c.stored);
    // Edits the fields in place, so each row starts from a fresh copy of its stored fields.
    write_integer_field(f, "N", c.field, c.forced);
    EXPECT_EQ(f.fields(), c.written);
  }
}

}  // namespace
}  // namespace norvex::sch
