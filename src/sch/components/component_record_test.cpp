/*
 * Checks how a component record is parsed, edited and written back, using short key/value lists in
 * place of whole documents. Most tests turn pairs into fields, parse them, change a tracked value
 * and compare the written record as one string, so an expectation fixes key spelling, order and
 * absent keys together. Two ideas run through the cases: a record nobody edited is written with
 * the fields it was read from, and an edit changes just the keys that depend on it.
 */
#include "sch/components/component_record.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "sch/components/components_kinds.hpp"
#include "sch/components/components_test_support.hpp"

namespace norvex::sch {
namespace {

using testing::dump;
using testing::fields_of;

// A failed parse is reported with its structured error but does not end the test: the caller then
// goes on with a default record, so later expectations may fail as a consequence. `fields` is
// copied for the parser, which leaves the caller's list intact for a later same_fields comparison.
ComponentRecord parse_ok(const RawFields& fields) {
  auto record = parse_component_record(fields);
  EXPECT_TRUE(record.has_value()) << (record ? "" : record.error().structured());
  return record.value_or(ComponentRecord{});
}

TEST(ComponentRecord, ResolvesTheComponentKindFromItsThreeKeys) {
  struct Case {
    RawFields fields;
    std::int64_t kind;
  };
  // In the first case the 6 under ComponentKindVersion3 wins over the 3 and the 1. Without that
  // key, a 5 under ComponentKindVersion2 replaces the 3, but a 4 there does not replace the 2 of
  // ComponentKind. With none of the three keys the kind is 0.
  const Case cases[] = {
      {fields_of({{"RECORD", "1"}, {"ComponentKind", "3"}, {"ComponentKindVersion2", "1"},
                  {"ComponentKindVersion3", "6"}}),
       6},
      {fields_of({{"RECORD", "1"}, {"ComponentKind", "3"}, {"ComponentKindVersion2", "5"}}), 5},
      {fields_of({{"RECORD", "1"}, {"ComponentKind", "2"}, {"ComponentKindVersion2", "4"}}), 2},
      {fields_of({{"RECORD", "1"}}), 0},
  };
  for (const Case& c : cases) {
    const ComponentRecord record = parse_ok(c.fields);
    EXPECT_EQ(record.extras().component_kind.value, c.kind) << dump(c.fields);
    // The value as read is the resolved kind, not the text of one key: 6 in the first case,
    // although ComponentKind stores 3. An unedited kind therefore compares as unchanged.
    EXPECT_EQ(record.extras().component_kind.value_as_read, c.kind);
  }
}

TEST(ComponentRecord, RefusesValuesOutsideTheirRanges) {
  struct Case {
    std::string_view key;
    std::string_view value;
    std::string_view field;
    std::string_view reason;
  };
  // ComponentKindVersion2 can fail at two points. 9 fits a byte but is no kind, so the error names
  // the resolved ComponentKind; 256 already fails the byte check and is reported under its own
  // key.
  const Case cases[] = {
      {"ComponentKind", "7", "ComponentKind", "expected a value from 0 through 6"},
      {"ComponentKindVersion2", "9", "ComponentKind", "expected a value from 0 through 6"},
      {"ComponentKindVersion2", "256", "ComponentKindVersion2", "value must fit an unsigned byte"},
      {"Orientation", "-1", "Orientation", "expected an orientation from 0 through 3"},
      {"Orientation", "4", "Orientation", "expected an orientation from 0 through 3"},
      {"DisplayModeCount", "256", "DisplayModeCount", "display mode count must fit an unsigned byte"},
      {"DisplayModeCount", "-1", "DisplayModeCount", "display mode count must fit an unsigned byte"},
      {"PartCount", "32768", "PartCount", "value must fit a signed short"},
      {"AllPinCount", "-32769", "AllPinCount", "value must fit a signed short"},
  };
  for (const Case& c : cases) {
    auto record = parse_component_record(fields_of({{"RECORD", "1"}, {c.key, c.value}}));
    // Both checks have to end the test on failure: error() may be called only when there is no
    // value, and `invalid` is dereferenced below.
    ASSERT_FALSE(record.has_value()) << c.key << "=" << c.value;
    const auto* invalid = std::get_if<SchError::InvalidValue>(&record.error().kind);
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(invalid->operation, "parse-geometry-record");
    EXPECT_EQ(invalid->field, c.field);
    EXPECT_EQ(invalid->reason, c.reason);
  }
  // The lower bound is inclusive: -32768 is accepted, while the -32769 in the table is one too
  // low.
  EXPECT_TRUE(parse_component_record(fields_of({{"RECORD", "1"}, {"PartCount", "-32768"}})).has_value());
}

TEST(ComponentRecord, WritesAChangedKindInItsStoredForm) {
  struct Case {
    std::int64_t kind;
    std::string_view written;
  };
  // Kind 0 is written by leaving all three keys out, and kind 4 fits in ComponentKind alone. Kind
  // 5 puts 0 there and 5 in ComponentKindVersion2; kind 6 puts 0 in both and 6 in
  // ComponentKindVersion3. The stored ComponentKindVersion3 of 2 must not survive in any case, or
  // it would stand beside the new kind.
  const Case cases[] = {
      {0, "RECORD=1|OwnerIndex=3"},
      {4, "RECORD=1|ComponentKind=4|OwnerIndex=3"},
      {5, "RECORD=1|ComponentKind=0|OwnerIndex=3|ComponentKindVersion2=5"},
      {6, "RECORD=1|ComponentKind=0|OwnerIndex=3|ComponentKindVersion2=0|ComponentKindVersion3=6"},
  };
  for (const Case& c : cases) {
    ComponentRecord record = parse_ok(
        fields_of({{"RECORD", "1"}, {"ComponentKind", "1"}, {"OwnerIndex", "3"}, {"ComponentKindVersion3", "2"}}));
    record.edit_extras().component_kind.value = c.kind;
    EXPECT_EQ(dump(write_component_record(record)), c.written) << c.kind;
  }
}

TEST(ComponentRecord, SplitsADatabaseLibraryNameAndKeepsItJoinedUntilEdited) {
  const RawFields stored = fields_of({{"RECORD", "1"}, {"SourceLibraryName", "Parts.DbLib/Resistors"}});
  ComponentRecord record = parse_ok(stored);
  EXPECT_EQ(component_source_library_name(record), "Parts.DbLib");
  EXPECT_EQ(record.library_field(ComponentLibraryField::DatabaseTableName).value, "Resistors");
  EXPECT_TRUE(record.library_name_split);
  // The split exists in memory only. While neither half is edited, the single joined text is
  // written and no DatabaseTableName key is added.
  EXPECT_TRUE(write_component_record(record).same_fields(stored));

  // Editing one half gives up the joined form: both keys are written, the library name without its
  // "/Resistors" part.
  record.library_field(ComponentLibraryField::DatabaseTableName).value = "Caps";
  EXPECT_EQ(dump(write_component_record(record)),
            "RECORD=1|SourceLibraryName=Parts.DbLib|DatabaseTableName=Caps");
}

TEST(ComponentRecord, ReadsTheAliasListInNormalForm) {
  // "B,,A,B" is cut into B, an empty piece, A and B; dropping the empty piece and the repeat after
  // sorting leaves "A,B". Blanks are not trimmed, so " A" and "A" stay distinct and the space
  // sorts first. A shorter name sorts before a longer one that begins with it.
  EXPECT_EQ(normalize_alias_list("B,,A,B"), "A,B");
  EXPECT_EQ(normalize_alias_list(" A,A,,"), " A,A");
  EXPECT_EQ(normalize_alias_list("AB,A"), "A,AB");

  const RawFields stored = fields_of({{"RECORD", "1"}, {"AliasList", "B,,A,B"}});
  ComponentRecord record = parse_ok(stored);
  EXPECT_EQ(record.library_field(ComponentLibraryField::AliasList).value, "A,B");
  // Normalizing does not count as an edit, so the stored spelling with its repeat and empty piece
  // is written back.
  EXPECT_TRUE(write_component_record(record).same_fields(stored));
}

// Each library field reads from and writes to its own key, and an edit of a copy leaves the
// record it was copied from as it was.
TEST(ComponentRecord, ReadsAndEditsEachLibraryFieldUnderItsKey) {
  const ComponentRecord bare = parse_ok(fields_of({{"RECORD", "1"}}));
  for (std::size_t i = 0; i < kComponentLibraryFieldCount; ++i) {
    const auto field = static_cast<ComponentLibraryField>(i);
    const std::string key(component_library_field_key(i));
    // "V" has no blanks, commas or ".DBLIB/", so trimming, alias sorting and splitting leave it
    // alone and one expectation serves all the fields.
    EXPECT_EQ(parse_ok(fields_of({{"RECORD", "1"}, {key, "V"}})).library_field(field).value, "V") << key;
    // A fresh copy per round keeps the previous field's edit out of the expected text. Writing
    // `bare` afterwards shows that the edit did not reach it, also for fields held in the
    // out-of-line extras.
    ComponentRecord copy = bare;
    copy.library_field(field).value = "X";
    EXPECT_EQ(dump(write_component_record(copy)), "RECORD=1|" + key + "=X") << key;
    EXPECT_EQ(dump(write_component_record(bare)), "RECORD=1") << key;
  }
}

// An edit is written whatever the length of the texts; an edit back to the stored text is no edit,
// so the record is written as it was stored, twin included.
TEST(ComponentRecord, WritesTextsEditedBackAsStored) {
  const RawFields stored = fields_of({{"RECORD", "1"},
                                      {"LibReference", "R1"},
                                      {"ComponentDescription", "Resistor"},
                                      {"%UTF8%ComponentDescription", "Resistor"},
                                      {"DesignItemId", "a design item id longer than inline"},
                                      {"VaultGUID", "V"}});
  struct Case {
    const char* name;
    std::optional<ComponentLibraryField> field;  // none: the description
  };
  const Case cases[] = {{"main", ComponentLibraryField::LibReference},
                        {"long", ComponentLibraryField::DesignItemId},
                        {"extras", ComponentLibraryField::VaultGUID},
                        {"twin", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComponentRecord record = parse_ok(stored);
    CompactTrackedText& text = c.field ? record.library_field(*c.field) : record.description;
    // The text is copied because the next line overwrites the value it came from.
    const std::string read(text.value);
    text.value = "a different text, longer than inline";
    EXPECT_FALSE(write_component_record(record).same_fields(stored));
    // Copied while the edit stands. Once the original is back at its stored text, this copy must
    // still differ, which shows that the two do not share the text.
    const ComponentRecord edited_copy = record;
    text.value = read;
    EXPECT_TRUE(write_component_record(record).same_fields(stored)) << dump(write_component_record(record));
    EXPECT_FALSE(write_component_record(edited_copy).same_fields(stored));
  }
}

TEST(ComponentRecord, DerivesPartIdLockedFromDesignatorLocked) {
  ComponentRecord record = parse_ok(fields_of({{"RECORD", "1"}, {"DesignatorLocked", "T"}}));
  EXPECT_TRUE(record.part_id_locked.value);
  // The part lock that was derived on reading is not written as a key of its own while the
  // designator lock still implies it.
  EXPECT_EQ(dump(write_component_record(record)), "RECORD=1|DesignatorLocked=T");
  // Without the designator lock nothing implies the part lock any more, so it has to be written
  // explicitly to stay true.
  record.designator_locked.value = false;
  EXPECT_EQ(dump(write_component_record(record)), "RECORD=1|PartIDLocked=T");
}

TEST(ComponentRecord, DefaultsAndNegatedFlags) {
  ComponentRecord record = parse_ok(fields_of({{"RECORD", "1"}, {"NotUseDBTableName", "T"}}));
  // The "*" comes from the missing key and is not written back, as the last expectation of this
  // test shows.
  EXPECT_EQ(record.library_field(ComponentLibraryField::TargetFileName).value, "*");
  EXPECT_FALSE(record.use_db_table_name.value);
  EXPECT_TRUE(record.use_library_name.value);
  // The stored key is the negation, and its absence means true, so setting the flag removes the
  // key instead of writing "F".
  record.use_db_table_name.value = true;
  EXPECT_EQ(dump(write_component_record(record)), "RECORD=1");
}

TEST(ComponentRecord, DropsDisplayModeNamesBeyondALoweredCount) {
  ComponentRecord record = parse_ok(fields_of({{"RECORD", "1"},
                                               {"DisplayModeCount", "3"},
                                               {"CustomDisplayModeName0", "A"},
                                               {"CustomDisplayModeName1", "B"},
                                               {"%UTF8%CustomDisplayModeName1", "B"},
                                               {"customdisplaymodename2", "C"},
                                               {"CustomDisplayModeNameX", "D"}}));
  // The "%UTF8%" twin adds no name, the lower-case key does count, and the suffix X is not an
  // index, so three names remain: A, B and C.
  ASSERT_EQ(record.extras().display_mode_names.size(), 3u);
  // With a count of 1 only index 0 is kept; B goes together with its twin, and C despite its
  // lower-case key. The X key is left as it was stored. The changed count comes out last, though
  // it was stored second.
  record.display_mode_count.value = 1;
  EXPECT_EQ(dump(write_component_record(record)),
            "RECORD=1|CustomDisplayModeName0=A|CustomDisplayModeNameX=D|DisplayModeCount=1");
}

TEST(ComponentRecord, AddsKeysInTheStoredUpperCaseStyle) {
  ComponentRecord record =
      parse_ok(fields_of({{"RECORD", "1"}, {"DISPLAYMODE", "0"}, {"LIBREFERENCE", "R1"}, {"PARTCOUNT", "2"}}));
  // The changed key keeps the upper-case spelling of the stored ones, and moves from second place
  // to the end.
  record.edit_extras().display_mode.value = 2;
  EXPECT_EQ(dump(write_component_record(record)), "RECORD=1|LIBREFERENCE=R1|PARTCOUNT=2|DISPLAYMODE=2");
}

TEST(ComponentRecord, NewRecordListsItsKeysInTheAuthoredOrder) {
  // A fixed starting state makes the drawn UniqueID repeatable; a change in how identities are
  // drawn changes the text expected below.
  std::uint64_t state = 0;
  auto record = author_component_record(state);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(dump(write_component_record(*record)),
            "RECORD=1|LibReference=*|PartCount=1|DisplayModeCount=1|OwnerIndex=-1|IndexInSheet=-1|"
            "OwnerPartId=-1|CurrentPartId=1|LibraryPath=*|SourceLibraryName=*|SheetPartFileName=*|"
            "TargetFileName=*|UniqueID=JJLIVDXT|AreaColor=11599871|Color=128|PartIDLocked=T|"
            "NotUseLibraryName=T|NotUseDBTableName=T");
}

}  // namespace
}  // namespace norvex::sch
