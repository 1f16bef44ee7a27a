#include "sch/record/record_common.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace norvex::sch {
namespace {

using namespace std::string_literals;

RecordCommon parsed_common(FieldList pairs) { return parse_record_common(RawFields::from_pairs(std::move(pairs))).value(); }

TEST(RecordCommon, ReadsCommonFieldsLeniently) {
  struct Case {
    FieldList fields;
    std::int64_t owner_index;
    std::optional<std::int16_t> owner_part_id;
    bool not_accessible;
  };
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
    EXPECT_EQ(common.owner_part_id(), c.owner_part_id);
    EXPECT_EQ(common.is_not_accessible, c.not_accessible);
    EXPECT_TRUE(common.loaded);
  }
  const RecordCommon only_record = parsed_common({{"RECORD", "2"}});
  EXPECT_EQ(only_record.index_in_sheet(), 0);
  EXPECT_FALSE(only_record.owner_part_display_mode().has_value());
  EXPECT_FALSE(only_record.unique_id.has_value());
  EXPECT_EQ(parsed_common({{"OwnerPartDisplayMode", "x"}}).owner_part_display_mode(), 0);
  EXPECT_EQ(parse_record_common(RawFields::from_pairs({{"OwnerPartDisplayMode", "256"}})).error().structured(),
            R"(InvalidValue { operation: "record-metadata-width", field: "OwnerPartDisplayMode", reason: "expected a value in [0, 255], got 256" })");
}

TEST(RecordCommon, WritesOnlyWhatChanged) {
  RecordCommon c = parsed_common({{"RECORD", "4"}, {"OwnerIndex", "+07"}, {"Text", "x"}});
  EXPECT_EQ(write_record_common(c, 4).fields(), (FieldList{{"RECORD", "4"}, {"OwnerIndex", "+07"}, {"Text", "x"}}));
  c.owner_index = 8;
  EXPECT_EQ(write_record_common(c, 4).fields(), (FieldList{{"RECORD", "4"}, {"Text", "x"}, {"OwnerIndex", "8"}}));
  c.owner_index = 0;
  EXPECT_EQ(write_record_common(c, 4).fields(), (FieldList{{"RECORD", "4"}, {"Text", "x"}}));
  c.set_index_in_sheet(-2);
  EXPECT_FALSE(write_record_common(c, 4).contains("IndexInSheet"));
}

TEST(RecordCommon, NewRecordWritesInCommonOrder) {
  RecordCommon fresh;
  EXPECT_EQ(write_record_common(fresh, 7).fields(), (FieldList{{"RECORD", "7"}}));
  std::uint64_t state = 0;
  RecordCommon authored = new_authored_record_common(state);
  authored.is_not_accessible = true;
  authored.graphically_locked = true;
  authored.set_owner_part_display_mode(3);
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
  EXPECT_EQ(parse_trimmed_i64("\t-5\0\0"s), -5);
  EXPECT_EQ(parse_trimmed_i64("-9223372036854775808"), INT64_MIN);
  for (const char* bad : {"- 5", "-", "", "5.0", "9223372036854775808"}) EXPECT_EQ(parse_trimmed_i64(bad), std::nullopt) << bad;
  EXPECT_EQ(parse_integer_field("x", "Width").error().structured(),
            R"(InvalidValue { operation: "parse-record-metadata", field: "Width", reason: "expected a signed integer" })");
}

TEST(RecordCommon, IntegerFieldWriter) {
  struct Case {
    FieldList stored;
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
    write_integer_field(f, "N", c.field, c.forced);
    EXPECT_EQ(f.fields(), c.written);
  }
}

TEST(RecordCommon, OptionalIntegersKeepAbsenceAndEdgesThroughCopies) {
  struct Case {
    std::optional<std::int32_t> index_in_sheet;
    std::optional<std::int16_t> owner_part_id;
    std::optional<std::uint8_t> display_mode;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {0, 0, 0},
      {INT32_MIN, INT16_MIN, 255},
      {INT32_MAX, INT16_MAX, std::nullopt},
      {-1, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    RecordCommon common;
    common.set_index_in_sheet(c.index_in_sheet);
    common.set_owner_part_id(c.owner_part_id);
    common.set_owner_part_display_mode(c.display_mode);
    // The values as read are set apart from the values, the other way round, so that neither
    // overwrites the other.
    common.set_index_in_sheet_as_read(c.index_in_sheet ? std::nullopt : std::optional<std::int32_t>(7));
    common.set_owner_part_id_as_read(c.owner_part_id ? std::nullopt : std::optional<std::int16_t>(7));
    common.set_owner_part_display_mode_as_read(c.display_mode ? std::nullopt : std::optional<std::uint8_t>(7));
    common.graphically_locked = true;

    RecordCommon copied = common;
    RecordCommon assigned;
    assigned = copied;
    RecordCommon moved = std::move(copied);
    for (const RecordCommon* r : {&common, &assigned, &moved}) {
      EXPECT_EQ(r->index_in_sheet(), c.index_in_sheet);
      EXPECT_EQ(r->owner_part_id(), c.owner_part_id);
      EXPECT_EQ(r->owner_part_display_mode(), c.display_mode);
      EXPECT_EQ(r->index_in_sheet_as_read().has_value(), !c.index_in_sheet);
      EXPECT_EQ(r->owner_part_id_as_read().has_value(), !c.owner_part_id);
      EXPECT_EQ(r->owner_part_display_mode_as_read().has_value(), !c.display_mode);
      EXPECT_TRUE(r->graphically_locked);
      EXPECT_FALSE(r->graphically_locked_as_read);
    }
  }
}

TEST(RecordCommon, AbsentAndZeroIntegersStayApartWhenWritten) {
  struct Case {
    FieldList stored;
    FieldList written;
  };
  const Case cases[] = {
      {{{"RECORD", "4"}}, {{"RECORD", "4"}}},
      {{{"RECORD", "4"}, {"OwnerPartId", "0"}, {"OwnerPartDisplayMode", "0"}, {"IndexInSheet", "0"}},
       {{"RECORD", "4"}, {"OwnerPartId", "0"}, {"OwnerPartDisplayMode", "0"}, {"IndexInSheet", "0"}}},
      {{{"RECORD", "4"}, {"OwnerPartId", "-32768"}, {"OwnerPartDisplayMode", "255"}, {"IndexInSheet", "2147483647"}},
       {{"RECORD", "4"}, {"OwnerPartId", "-32768"}, {"OwnerPartDisplayMode", "255"}, {"IndexInSheet", "2147483647"}}},
  };
  for (const Case& c : cases) {
    RecordCommon common = parsed_common(c.stored);
    EXPECT_EQ(write_record_common(common, 4).fields(), c.written);
    // A value set back to what was read writes the stored text again; a value cleared drops it.
    common.set_owner_part_id(common.owner_part_id_as_read());
    EXPECT_EQ(write_record_common(common, 4).fields(), c.written);
    common.set_owner_part_id(std::nullopt);
    EXPECT_FALSE(write_record_common(common, 4).contains("OwnerPartId"));
  }
}

TEST(RecordCommon, CollectionTokensAreTheSameOnlyForTheSameDraw) {
  const CollectionToken none;
  EXPECT_FALSE(none);
  EXPECT_EQ(none, nullptr);
  const CollectionToken a = CollectionToken::fresh();
  const CollectionToken block = CollectionToken::fresh_block(3);
  const CollectionToken b = CollectionToken::fresh();
  EXPECT_TRUE(a);
  const std::set<CollectionToken> all{none, a, block, block.nth(1), block.nth(2), b};
  EXPECT_EQ(all.size(), 6u);
  RecordCommon attached;
  attached.collection_token = block.nth(1);
  const RecordCommon copy = attached;
  EXPECT_EQ(copy.collection_token, attached.collection_token);
  RecordCommon freed = copy;
  freed.collection_token.reset();
  EXPECT_EQ(freed.collection_token, nullptr);
  EXPECT_EQ(copy.collection_token, block.nth(1));
}

}  // namespace
}  // namespace norvex::sch
