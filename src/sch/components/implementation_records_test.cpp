/*
 * These tests parse small key lists into implementation, common-only and map definer records,
 * write them back and compare the result as a dump or field by field. An unedited record mostly
 * has to come back as it was stored, while an edited list is rewritten with a matching count and
 * without leftover keys. Records built in memory check which keys a new record gets and in which
 * order.
 */
#include "sch/components/implementation_records.hpp"

#include <gtest/gtest.h>

#include "sch/components/components_test_support.hpp"

namespace norvex::sch {
namespace {

using testing::dump;
using testing::fields_of;
using testing::invalid_reason;

// With a ModelLocation stored, a DatafileCount of 40000 is not refused even though it is above
// kMaxDatafileCount. The list reads as empty, and an unedited record still writes back the odd
// count and ModelDatafile0 untouched.
TEST(Implementation, KeepsAModelLocationAcrossEdits) {
  const RawFields stored = fields_of({{"RECORD", "45"}, {"ModelLocation", "C:\\models"}, {"DatafileCount", "40000"},
                                      {"ModelDatafile0", "a"}, {"ModelName", "M"}});
  auto record = parse_implementation(stored);
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->datafiles.empty());
  EXPECT_TRUE(write_implementation(*record)->same_fields(stored));

  // Adding an entry makes the list differ from its snapshot, so the count becomes 1 and
  // ModelDatafile0 changes from "a" to "g" in place. No ModelDatafileEntity0 appears although
  // ModelName is "M": empty entities are filled in on reading, not on writing.
  Implementation edited = *record;
  edited.datafiles.emplace_back();
  edited.datafiles.back().datafile.value = "g";
  EXPECT_EQ(dump(*write_implementation(edited)),
            "RECORD=45|ModelLocation=C:\\models|DatafileCount=1|ModelDatafile0=g|ModelName=M");

  // Here the list itself is untouched and still empty. Changing the location alone is enough to
  // have the data-file keys rewritten, which gives a count of 0 and drops ModelDatafile0.
  record->model_location.value = "D:\\models";
  EXPECT_EQ(dump(*write_implementation(*record)),
            "RECORD=45|ModelLocation=D:\\models|DatafileCount=0|ModelName=M");
}

// Without a location the count is checked: negative values and values above 32767 fail, each with
// its own message.
TEST(Implementation, ChecksTheDatafileCountWithoutALocation) {
  for (const auto& [count, expected] :
       {std::pair<std::string_view, std::string_view>{"-1", "DatafileCount: expected a non-negative signed short"},
        {"32768", "DatafileCount: expected a signed-short count no greater than 32767"}}) {
    auto record = parse_implementation(fields_of({{"RECORD", "45"}, {"DatafileCount", count}}));
    ASSERT_FALSE(record.has_value());
    EXPECT_EQ(invalid_reason(record.error()), expected);
  }
  // A count that is not a number is no error; it reads as an empty list.
  auto record = parse_implementation(fields_of({{"RECORD", "45"}, {"DatafileCount", "many"}}));
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->datafiles.empty());
}

// The count sets the list length, so entry 1 exists although no key was stored for it. Both
// entries lack an entity and take "M" from ModelName.
TEST(Implementation, FillsEmptyEntitiesWithTheModelName) {
  auto record = parse_implementation(
      fields_of({{"RECORD", "45"}, {"DatafileCount", "2"}, {"ModelDatafile0", "f.mdl"}, {"ModelName", "M"}}));
  ASSERT_TRUE(record.has_value());
  ASSERT_EQ(record->datafiles.size(), 2u);
  EXPECT_EQ(record->datafiles[0].datafile.value, "f.mdl");
  EXPECT_EQ(record->datafiles[1].entity.value, "M");
  // The filled-in entities are written even though the caller edited nothing, after the stored
  // keys. Texts that stayed empty, such as the second data file and both kinds, get no key.
  EXPECT_EQ(dump(*write_implementation(*record)),
            "RECORD=45|DatafileCount=2|ModelDatafile0=f.mdl|ModelName=M|ModelDatafileEntity0=M|"
            "ModelDatafileEntity1=M");
}

// After the cut to one entry, keys with index 1 or higher must go, whatever their spelling: with
// the %UTF8% prefix, in lower case, or with a plus sign before the index. ModelDatafileX has no
// numeric index, so it is not a list key and stays.
TEST(Implementation, ShorteningTheListRemovesStaleDatafileKeys) {
  auto record = parse_implementation(fields_of({{"RECORD", "45"},
                                                {"DatafileCount", "3"},
                                                {"ModelDatafile0", "a"},
                                                {"ModelDatafileEntity0", "e"},
                                                {"ModelDatafile1", "b"},
                                                {"%UTF8%ModelDatafileKind1", "k"},
                                                {"modeldatafileentity+2", "e"},
                                                {"ModelDatafileX", "x"}}));
  ASSERT_TRUE(record.has_value());
  record->datafiles.resize(1);
  EXPECT_EQ(dump(*write_implementation(*record)),
            "RECORD=45|DatafileCount=1|ModelDatafile0=a|ModelDatafileEntity0=e|ModelDatafileX=x");
}

// One stored key that reads true is enough to write all three library keys. A value such as "x"
// does not count as true, so it stays alone and unchanged, and an unedited IsCurrent keeps its
// lower-case "t".
TEST(Implementation, WritesTheComponentLibraryFlagAsThreeKeys) {
  struct Case {
    RawFields stored;
    std::string_view written;
  };
  const Case cases[] = {
      {fields_of({{"RECORD", "45"}, {"UseComponentLibrary", "T"}}),
       "RECORD=45|UseComponentLibrary=T|DatalinksLocked=T|DatabaseDatalinksLocked=T"},
      {fields_of({{"RECORD", "45"}, {"DatalinksLocked", "x"}}), "RECORD=45|DatalinksLocked=x"},
      {fields_of({{"RECORD", "45"}, {"IsCurrent", "t"}}), "RECORD=45|IsCurrent=t"},
  };
  for (const Case& c : cases) {
    auto record = parse_implementation(c.stored);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(dump(*write_implementation(*record)), c.written);
  }
}

// The data-file block follows ModelName and precedes IsCurrent, and the two lock keys come near
// the end, apart from UseComponentLibrary. The empty kind yields no key. The identifier is set
// both in the common fields and in unique_id, and comes out once, as the last key.
TEST(Implementation, NewRecordPutsDatafilesBeforeTheTrailingKeys) {
  Implementation record;
  record.common.owner_index = -1;
  record.common.set_unique_id("ABCDEFGH");
  record.unique_id = TrackedText::from_text("ABCDEFGH");
  record.model_name = TrackedText::from_text("M");
  record.is_current.value = true;
  record.component_library.value = true;
  record.datafiles.push_back(ModelDatafileEntry{TrackedText::from_text("f"), TrackedText::from_text("M"),
                                                TrackedText::from_text("")});
  EXPECT_EQ(dump(*write_implementation(record)),
            "RECORD=45|OwnerIndex=-1|UseComponentLibrary=T|ModelName=M|DatafileCount=1|ModelDatafile0=f|"
            "ModelDatafileEntity0=M|IsCurrent=T|DatalinksLocked=T|DatabaseDatalinksLocked=T|UniqueID=ABCDEFGH");
}

// Only an OwnerPartId of "0" is dropped; "-1" survives. The UniqueID of a stored record is kept.
TEST(CommonOnlyRecords, DropAZeroOwnerPartIdAndANewRecordsIdentifier) {
  auto stored = parse_implementation_list(fields_of({{"RECORD", "44"}, {"OwnerPartId", "0"}, {"UniqueID", "X"}}));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(dump(write_common_only_record(stored->common, 44)), "RECORD=44|UniqueID=X");
  auto kept = parse_implementation_list(fields_of({{"RECORD", "48"}, {"OwnerPartId", "-1"}}));
  EXPECT_EQ(dump(write_common_only_record(kept->common, 48)), "RECORD=48|OwnerPartId=-1");

  // The same two values set on a record that was never read leave nothing but the record number.
  RecordCommon fresh;
  fresh.set_unique_id("ABCDEFGH");
  fresh.set_owner_part_id(0);
  EXPECT_EQ(dump(write_common_only_record(fresh, 44)), "RECORD=44");
}

// The count decides what is read: the missing DesImp1 becomes an empty name, and DesImp3 lies
// beyond the count of 3 and is ignored. The unedited record still writes DesImp3 back.
TEST(MapDefiner, ReadsNamesUnderTheCount) {
  const RawFields stored = fields_of(
      {{"RECORD", "47"}, {"DesImpCount", "3"}, {"DesImp0", "A"}, {"DesImp2", "C"}, {"DesImp3", "D"}});
  auto record = parse_map_definer(stored);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->implementation_names, (std::vector<std::string>{"A", "", "C"}));
  EXPECT_TRUE(write_map_definer(*record).same_fields(stored));

  // A count that is not in plain decimal form is normalised even without an edit: "03" becomes 3,
  // and "x", which reads as 0, becomes 0.
  auto padded = parse_map_definer(
      fields_of({{"RECORD", "47"}, {"DesImpCount", "03"}, {"DesImp0", "A"}, {"DesImp1", "B"}, {"DesImp2", "C"}}));
  EXPECT_EQ(dump(write_map_definer(*padded)), "RECORD=47|DesImpCount=3|DesImp0=A|DesImp1=B|DesImp2=C");
  auto unparsable = parse_map_definer(fields_of({{"RECORD", "47"}, {"DesImpCount", "x"}}));
  EXPECT_EQ(dump(write_map_definer(*unparsable)), "RECORD=47|DesImpCount=0");
}

// Each record here has three fields, so a count of 4 is already too large. The check keeps a huge
// count from causing a huge allocation, and a negative count has its own message.
TEST(MapDefiner, RefusesCountsItCannotHold) {
  for (const auto& [count, expected] :
       {std::pair<std::string_view, std::string_view>{"-1", "DesImpCount: expected a non-negative indexed count"},
        {"9223372036854775807", "DesImpCount: count cannot be allocated"},
        {"4", "DesImpCount: count cannot be allocated"}}) {
    auto record = parse_map_definer(fields_of({{"RECORD", "47"}, {"DesImpCount", count}, {"DesImp0", "A"}}));
    ASSERT_FALSE(record.has_value()) << count;
    EXPECT_EQ(invalid_reason(record.error()), expected);
  }
}

// With two names left, "desimp+2" is recognised as index 2 and removed, while DesImpX has no index
// and stays. The interface name is read from its %UTF8% key and expected back under the plain one.
TEST(MapDefiner, RemovingANameRewritesTheList) {
  auto record = parse_map_definer(fields_of({{"RECORD", "47"},
                                             {"DesImpCount", "3"},
                                             {"DesImp0", "A"},
                                             {"DesImp1", "B"},
                                             {"desimp+2", "C"},
                                             {"DesImpX", "X"},
                                             {"%UTF8%DesIntf", "I"}}));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->interface_name.value, "I");
  record->implementation_names.pop_back();
  EXPECT_EQ(dump(write_map_definer(*record)), "RECORD=47|DesImpCount=2|DesImp0=A|DesImp1=B|DesImpX=X|DesIntf=I");
}

// Empty names and an empty interface name add neither DesImpCount nor DesIntf to a new record.
TEST(MapDefiner, NewRecordWritesOnlyItsCommonKeys) {
  MapDefiner record;
  record.common.owner_index = -1;
  record.common.set_index_in_sheet(-1);
  EXPECT_EQ(dump(write_map_definer(record)), "RECORD=47|OwnerIndex=-1|IndexInSheet=-1");
}

}  // namespace
}  // namespace norvex::sch
