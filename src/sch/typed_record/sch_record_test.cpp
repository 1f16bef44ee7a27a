/*
 * Exercises the value semantics of SchRecord: deep copies, assignment across variants, moves that
 * hand over the pointer, access by variant, and the mark that says a record may have changed.
 * Authored records start marked and parsed ones unmarked, so the mark test needs both sources.
 * Originals are read through const access, because the mutable overloads set the mark even when
 * nothing is written.
 */
#include "sch/typed_record/sch_record.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "sch/typed_record/record_authoring.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "core/testing_frames.hpp"

namespace norvex::sch {
namespace {

// One `state` runs through all the authoring calls. Numbers that name no kind are skipped, and 17
// yields a single record, so PowerPort and CrossSheetConnector are never both in the result.
std::vector<SchRecord> one_record_of_every_kind() {
  std::uint64_t state = 0;
  std::vector<SchRecord> records;
  for (int number = 1; number < 256; ++number) {
    const auto kind = record_kind_from_number(static_cast<std::uint64_t>(number));
    if (kind) records.push_back(author_schematic_record(*kind, state).value());
  }
  return records;
}

TEST(SchRecord, CopiesAreDeepAndKeepTheVariant) {
  for (const SchRecord& original : one_record_of_every_kind()) {
    SchRecord copy = original;
    copy.common_mut().unique_id = "CHANGED1";
    // The kept fields are edited too, since a copy could duplicate the plain members and still
    // share this store.
    copy.common_mut().kept_fields.set("Extra", "1");
    EXPECT_EQ(copy.variant(), original.variant());
    // The cast prints the number; a std::uint8_t would be streamed as a character.
    EXPECT_NE(original.common().unique_id, "CHANGED1") << static_cast<int>(original.record_number());
    EXPECT_FALSE(original.common().kept_fields.get("Extra").has_value());
  }
}

TEST(SchRecord, AssignmentReplacesTheHeldRecordOfAnyVariant) {
  const std::vector<SchRecord> records = one_record_of_every_kind();
  SchRecord target = records.back();
  for (const SchRecord& source : records) {
    // `target` still holds the previous pass's variant, so the old value must be freed as one type
    // and the new one copied as another.
    target = source;
    EXPECT_EQ(target.variant(), source.variant());
    EXPECT_EQ(target.common().unique_id, source.common().unique_id);
    const SchRecord& same = target;
    target = same;
    EXPECT_EQ(target.variant(), source.variant());
    SchRecord moved_from = source;
    // Taken before the move, which leaves `moved_from` with a null pointer. Equal addresses
    // afterwards prove that the value changed owner and was not copied.
    const RecordCommon* held = &moved_from.common();
    target = std::move(moved_from);
    EXPECT_EQ(&target.common(), held);
  }
}

TEST(SchRecord, GetIfAnswersOnlyForTheHeldVariant) {
  std::uint64_t state = 0;
  SchRecord label = author_schematic_record(SchRecordKind::Label, state).value();
  SchRecord hyperlink = author_schematic_record(SchRecordKind::Hyperlink, state).value();
  // Both hold a label record; each answers only as its own variant.
  EXPECT_NE(label.get_if<SchRecordVariant::Label>(), nullptr);
  EXPECT_EQ(label.get_if<SchRecordVariant::Hyperlink>(), nullptr);
  EXPECT_EQ(hyperlink.get_if<SchRecordVariant::Label>(), nullptr);
  EXPECT_NE(std::as_const(hyperlink).get_if<SchRecordVariant::Hyperlink>(), nullptr);
  EXPECT_EQ(label.get_if<SchRecordVariant::Pin>(), nullptr);
}

TEST(SchRecord, CopiesAndMovesKeepWhetherTheRecordMayHaveChanged) {
  std::uint64_t state = 0;
  // A record made otherwise than read counts as changed, whatever it holds.
  EXPECT_TRUE(author_schematic_record(SchRecordKind::Label, state)->may_have_changed());
  const SchRecord read = parse_schematic_record(RawFields::from_pairs({{"RECORD", "4"}, {"Text", "a"}})).value();
  ASSERT_FALSE(read.may_have_changed());
  SchRecord edited = read;
  edited.common_mut();
  for (const SchRecord* source : std::initializer_list<const SchRecord*>{&read, &edited}) {
    SchRecord copy(*source);
    // The targets start with opposite marks, so each assignment has to overwrite one: from `read`,
    // `assigned` goes from true to false; from `edited`, `move_assigned` goes from false to true.
    SchRecord assigned = edited;
    assigned = *source;
    SchRecord to_move(*source);
    SchRecord moved(std::move(to_move));
    SchRecord move_assigned = read;
    move_assigned = SchRecord(*source);
    for (const SchRecord* r : std::initializer_list<const SchRecord*>{&copy, &assigned, &moved, &move_assigned}) {
      EXPECT_EQ(r->may_have_changed(), source->may_have_changed());
    }
  }
  // Asking a record for a variant it does not hold opens nothing to change.
  SchRecord other = read;
  // `other` is not const, so this picks the overload that marks; it compares the variant before
  // setting the mark.
  EXPECT_EQ(other.get_if<SchRecordVariant::Pin>(), nullptr);
  EXPECT_FALSE(other.may_have_changed());
}

}  // namespace
}  // namespace norvex::sch
