/*
 * Exercises the record collection through small records parsed from key and value pairs, mostly
 * labels (RECORD 4). The tests cover identifier assignment, ownership, refused additions,
 * replacement and owner indices, then the name comparison and the JSON field map. Records that
 * cannot be encoded are made by putting a NUL byte into a kept field, which gets past attach and
 * in-place edits and is caught at the next test encoding.
 */
#include "sch/typed_record/record_collection.hpp"

#include <gtest/gtest.h>

#include <string>

#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_common.hpp"

namespace norvex::sch {
namespace {

// value() throws when the pairs do not parse, which fails the calling test.
SchRecord parsed_pairs(FieldList pairs) { return parse_schematic_record(RawFields::from_pairs(std::move(pairs))).value(); }

// The shape expected of generated identifiers. KEEPMEAA fits it too, hence the separate inequality
// check in the first test.
bool is_eight_letters(const std::optional<std::string>& id) {
  if (!id || id->size() != 8) return false;
  for (char c : *id) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

TEST(RecordCollection, AddedRecordsGetFreeUniqueIds) {
  RecordCollection collection;
  ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "4"}, {"UniqueID", "KEEPMEAA"}})));
  EXPECT_EQ(collection.records()[0].common().unique_id, "KEEPMEAA");
  // The first two values count as not set and the third is already taken, so all three must be
  // replaced.
  for (const char* id : {"$$$", "", "KEEPMEAA"}) {
    ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "4"}, {"UniqueID", id}})));
    const auto& added = collection.records().back().common().unique_id;
    EXPECT_TRUE(is_eight_letters(added)) << id;
    EXPECT_NE(added, "KEEPMEAA");
  }
  EXPECT_TRUE(collection.changed());
  EXPECT_TRUE(collection.records().back().common().identity_lock);
}

TEST(RecordCollection, SharedComponentIdsOnlyWhenAllowed) {
  for (bool allow : {false, true}) {
    RecordCollection collection(allow, false);
    ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "1"}, {"UniqueID", "SAMESAME"}})));
    ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "1"}, {"UniqueID", "SAMESAME"}})));
    // A label may not share an identifier even when sharing is allowed, since that covers only
    // components and sheet symbols.
    ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "4"}, {"UniqueID", "SAMESAME"}})));
    EXPECT_EQ(collection.records()[1].common().unique_id == "SAMESAME", allow);
    EXPECT_NE(collection.records()[2].common().unique_id, "SAMESAME");
  }
}

TEST(RecordCollection, RecordJoinsOneCollectionUntilFreed) {
  RecordCollection a;
  RecordCollection b;
  ASSERT_TRUE(a.add_record(parsed_pairs({{"RECORD", "4"}})));
  // The clone carries the lock and token along, so both ways in refuse it through
  // check_not_attached.
  SchRecord taken = a.records()[0].clone();
  const std::string refused =
      R"(InvalidValue { operation: "attach schematic record", field: "record", reason: "record is already attached to a managed collection" })";
  EXPECT_EQ(b.add_record(taken.clone()).error().structured(), refused);
  EXPECT_EQ(b.attach(taken.clone()).error().structured(), refused);
  taken.clear_ownership();
  EXPECT_TRUE(b.add_record(std::move(taken)));
}

TEST(RecordCollection, TakenRecordLeavesFreeAndItsIdentityReusable) {
  RecordCollection collection;
  for (const char* id : {"FIRSTAAA", "MIDDLEAA", "LASTAAAA"}) {
    ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "4"}, {"UniqueID", id}})));
  }
  // Clears the flag set by the additions, so that the later check shows take_record setting it.
  collection.set_changed(false);
  auto taken = collection.take_record(1);
  ASSERT_TRUE(taken);
  EXPECT_FALSE(taken->common().identity_lock);
  EXPECT_EQ(taken->common().collection_token, nullptr);
  EXPECT_TRUE(collection.changed());
  ASSERT_EQ(collection.size(), 2u);
  EXPECT_EQ(collection.records()[1].common().unique_id, "LASTAAAA");
  // take_record brought the count of MIDDLEAA down to zero, so the identifier is free again and
  // kept as given.
  ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "4"}, {"UniqueID", "MIDDLEAA"}})));
  EXPECT_EQ(collection.records()[2].common().unique_id, "MIDDLEAA");
  // The size is back to 3, so index 3 is just past the end.
  EXPECT_FALSE(collection.take_record(3));
}

TEST(RecordCollection, RefusedAddLeavesTheCollectionAsItWas) {
  RecordCollection collection;
  SchRecord bad = parsed_pairs({{"RECORD", "4"}});
  // The explicit length 3 keeps the NUL inside the string; without it the text would end after "a"
  // and encode normally.
  bad.common_mut().kept_fields.set("Text", std::string("a\0b", 3));
  EXPECT_FALSE(collection.add_record(std::move(bad)));
  EXPECT_EQ(collection.size(), 0u);
  EXPECT_FALSE(collection.changed());
}

TEST(RecordCollection, AttachingARecordJustReadLeavesItAsRead) {
  RecordCollection collection;
  ASSERT_TRUE(collection.attach(parsed_pairs({{"RECORD", "4"}, {"Text", "a"}})));
  const SchRecord& member = collection.records().front();
  EXPECT_TRUE(member.common().identity_lock);
  EXPECT_NE(member.common().collection_token, nullptr);
  // An unchanged record can be written from its stored fields instead of through its kind's
  // writer, so setting the lock and token must not count as a change.
  EXPECT_FALSE(member.may_have_changed());
}

TEST(RecordCollection, MembersThatNoLongerEncodeBlockAdditions) {
  // An attached record is taken as it is; the next addition proves it writable.
  RecordCollection attached;
  SchRecord bad = parsed_pairs({{"RECORD", "4"}});
  bad.common_mut().kept_fields.set("Text", std::string("a\0b", 3));
  ASSERT_TRUE(attached.attach(bad.clone()));
  EXPECT_FALSE(attached.add_record(parsed_pairs({{"RECORD", "4"}})));
  EXPECT_EQ(attached.size(), 1u);

  // A member edited in place is proven again too.
  RecordCollection edited;
  ASSERT_TRUE(edited.add_record(parsed_pairs({{"RECORD", "4"}})));
  // record_mut lowers the proven count from 1 to 0, so the next addition encodes this member
  // again.
  edited.record_mut(0).common_mut().kept_fields.set("Text", std::string("a\0b", 3));
  EXPECT_FALSE(edited.add_record(parsed_pairs({{"RECORD", "4"}})));
  EXPECT_FALSE(edited.check_replacement(0, edited.records()[0]));
  // The broken member is the one being replaced, so it is left out of the proof and only the
  // candidate has to encode.
  EXPECT_TRUE(edited.check_replacement(0, parsed_pairs({{"RECORD", "4"}})));
}

TEST(RecordCollection, AssignsOwnerIndicesUntilOneIsOutOfRange) {
  RecordCollection collection;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "4"}})));
  // 2147483648 is one above the 32-bit maximum. The loop stops there: record 0 already has its 5,
  // while record 2 never gets its 7 and stays at 0.
  const std::uint64_t indices[] = {5, 2147483648ull, 7};
  EXPECT_EQ(collection.assign_owner_indices(indices).error().structured(),
            R"(InvalidValue { operation: "record-metadata-width", field: "OwnerIndex", reason: "expected a value in [-2147483648, 2147483647], got 2147483648" })");
  EXPECT_EQ(collection.records()[0].common().owner_index, 5);
  EXPECT_EQ(collection.records()[2].common().owner_index, 0);
  const std::uint64_t fine[] = {1, 2, 3};
  EXPECT_TRUE(collection.assign_owner_indices(fine));
  auto stream = serialize_record_stream(collection.records(), false);
  ASSERT_TRUE(stream);
  EXPECT_NE(stream->find("|OwnerIndex=3"), std::string::npos);
}

TEST(RecordCollection, AttachedEditsKeepKindIdentityAndToken) {
  RecordCollection collection;
  ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "4"}})));
  ASSERT_TRUE(collection.add_record(parsed_pairs({{"RECORD", "4"}})));
  const SchRecord& member = collection.records()[0];
  const auto check = [&](const SchRecord& edited) {
    return RecordCollection::check_attached_edit(edited, member.record_number(), member.common().unique_id,
                                                 member.common().collection_token);
  };
  EXPECT_TRUE(check(member.clone()));
  // This record differs in identifier and token as well, but the kind is compared first, so that
  // is the reason given.
  SchRecord note = parsed_pairs({{"RECORD", "209"}});
  note.common_mut().identity_lock = true;
  EXPECT_EQ(std::get<SchError::InvalidValue>(check(note).error().kind).reason,
            "record kind cannot change during an attached edit");
  SchRecord unlocked = member.clone();
  unlocked.common_mut().identity_lock = false;
  EXPECT_EQ(std::get<SchError::InvalidValue>(check(unlocked).error().kind).reason,
            "attached edit cannot clear the managed identity lock");
  SchRecord renamed = member.clone();
  renamed.common_mut().unique_id.reset();
  EXPECT_EQ(std::get<SchError::InvalidValue>(check(renamed).error().kind).reason,
            "attached edit cannot replace the managed identity");
  SchRecord other = collection.records()[1].clone();
  // With the identifier copied over, the token is the only checked value that still differs.
  other.common_mut().unique_id = member.common().unique_id;
  EXPECT_EQ(std::get<SchError::InvalidValue>(check(other).error().kind).reason,
            "attached edit cannot transplant a different managed record");

  SchRecord edited = member.clone();
  edited.common_mut().owner_index = 4;
  ASSERT_TRUE(collection.replace_record(0, std::move(edited)));
  EXPECT_EQ(collection.records()[0].common().owner_index, 4);
}

TEST(RecordCollection, StorageNamesCollideIgnoringCase) {
  // The bytes C3 84 and C3 A4 are the UTF-8 forms of Ä and ä, so lower-casing ASCII letters alone
  // would not make these names equal.
  EXPECT_TRUE(storage_names_collide("R\xC3\x84SISTOR", "r\xC3\xA4sistor"));
  EXPECT_FALSE(storage_names_collide("A", "B"));
}

TEST(RecordCollection, JsonFieldsFollowTheKeptOrder) {
  SchRecord record = parsed_pairs({{"RECORD", "4"}, {"UNHANDLED0", ""}, {"OwnerIndex", "2"}, {"Text", "x"}});
  // The typed value changes while the kept field still says 2; the output must show 5 at the
  // stored position and keep the empty field.
  record.common_mut().owner_index = 5;
  auto fields = record_json_fields(record);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->fields(), (FieldList{{"RECORD", "4"}, {"UNHANDLED0", ""}, {"OwnerIndex", "5"}, {"Text", "x"}}));
}

}  // namespace
}  // namespace norvex::sch
