/*
 * These tests parse record 129, edit some members and compare what is written. They cover lenient
 * flags, keys that this kind drops, the letter case of added keys, and the key order of a new
 * record.
 */
#include "sch/components/object_definition_record.hpp"

#include <gtest/gtest.h>

#include "sch/components/components_kinds.hpp"
#include "sch/components/components_test_support.hpp"

namespace norvex::sch {
namespace {

using testing::dump;
using testing::fields_of;

TEST(ObjectDefinitionRecord, ReadsFlagsLeniently) {
  struct Case {
    std::string_view value;
    bool expected;
  };
  // "Y" and the empty value read as false but are still present, and each spelling must survive an
  // unedited write.
  for (const Case& c : {Case{"1", true}, Case{"true", true}, Case{"T", true}, Case{"Y", false}, Case{"", false}}) {
    const RawFields stored = fields_of({{"RECORD", "129"}, {"IgnoreOnLoad", c.value}});
    auto record = parse_object_definition_record(stored);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->ignore_on_load.value, c.expected) << c.value;
    EXPECT_TRUE(write_object_definition_record(*record).same_fields(stored)) << c.value;
  }
}

// The missing IndexInSheet reads as 0 yet is not added on writing. The stored "TRUE" stays as
// spelled until the flag is changed; then the key disappears, because using the table name is the
// default.
TEST(ObjectDefinitionRecord, DropsKeysTheKindDoesNotCarry) {
  auto record = parse_object_definition_record(fields_of({{"RECORD", "129"},
                                                          {"OwnerPartId", "1"},
                                                          {"ObjectDefinitionId", "X"},
                                                          {"UniqueID", "ABCDEFGH"},
                                                          {"NotUseDBTableName", "TRUE"}}));
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(record->use_db_table_name.value);
  EXPECT_EQ(record->common.index_in_sheet(), 0);
  EXPECT_EQ(dump(write_object_definition_record(*record)), "RECORD=129|ObjectDefinitionId=X|NotUseDBTableName=TRUE");
  record->use_db_table_name.value = true;
  EXPECT_EQ(dump(write_object_definition_record(*record)), "RECORD=129|ObjectDefinitionId=X");
}

// RECORD looks the same in both styles, so OBJECTDEFINITIONID alone makes the added keys upper
// case.
TEST(ObjectDefinitionRecord, AddsKeysInTheStoredUpperCaseStyle) {
  auto record = parse_object_definition_record(fields_of({{"RECORD", "129"}, {"OBJECTDEFINITIONID", "X"}}));
  ASSERT_TRUE(record.has_value());
  record->vault_guid.value = "V";
  record->ignore_on_load.value = true;
  EXPECT_EQ(dump(write_object_definition_record(*record)), "RECORD=129|OBJECTDEFINITIONID=X|VAULTGUID=V|IGNOREONLOAD=T");
}

// The fixed starting state makes the generated identifier repeatable. LibReference is set last but
// is written before OwnerIndex, which shows that the key order does not depend on the order of the
// edits.
TEST(ObjectDefinitionRecord, NewRecordListsItsKeysInTheAuthoredOrder) {
  std::uint64_t state = 0;
  auto record = author_object_definition_record(state);
  ASSERT_TRUE(record.has_value());
  record->ignore_on_load.value = true;
  record->lib_reference = TrackedText::from_text("R");
  EXPECT_EQ(dump(write_object_definition_record(*record)),
            "RECORD=129|ObjectDefinitionId=e220a839-7b1d-4daf-ae78-9e6aa1b965f4|LibReference=R|OwnerIndex=-1|"
            "IndexInSheet=-1|IgnoreOnLoad=T");
}

}  // namespace
}  // namespace norvex::sch
