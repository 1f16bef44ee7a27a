/*
 * Checks which kinds author_schematic_record accepts, which variant and number each record gets,
 * and how identities follow from the caller's state. Literal identities are compared, so a changed
 * generator shows up here; author_record, called without a state, can only be checked for two
 * differing results.
 */
#include "sch/typed_record/record_authoring.hpp"

#include <gtest/gtest.h>

#include "sch/typed_record/record_collection.hpp"
#include "sch/record/record_common.hpp"

namespace norvex::sch {
namespace {

TEST(RecordAuthoring, HeaderIsRefusedWithoutDrawing) {
  std::uint64_t state = 7;
  EXPECT_EQ(author_schematic_record(SchRecordKind::Header, state).error().structured(),
            R"(InvalidValue { operation: "schematic-record-dispatch", field: "RECORD", reason: "cannot author FileHeader through SchRecord; use the context-bound Header model" })");
  EXPECT_EQ(state, 7u);
}

TEST(RecordAuthoring, EveryKindIsBuiltAsItsOwnVariant) {
  std::uint64_t state = 0;
  for (int number = 1; number < 256; ++number) {
    const auto kind = record_kind_from_number(static_cast<std::uint64_t>(number));
    // Numbers that belong to no kind are skipped, so a newly added kind below 256 is tested
    // without a change here.
    if (!kind) continue;
    auto record = author_schematic_record(*kind, state);
    ASSERT_TRUE(record) << number << ": " << record.error().structured();
    EXPECT_EQ(record->record_number(), number);
    EXPECT_FALSE(record->common().loaded);
  }
  // RECORD=17 also stands for cross-sheet connectors, so the number checked in the loop cannot
  // prove the variant.
  auto power_port = author_schematic_record(SchRecordKind::PowerPort, state);
  EXPECT_EQ(power_port->variant(), SchRecordVariant::PowerPort);
}

TEST(RecordAuthoring, IdentitiesComeFromTheStateInOrder) {
  std::uint64_t state = 0;
  auto first = author_schematic_record(SchRecordKind::Label, state);
  auto second = author_schematic_record(SchRecordKind::Label, state);
  EXPECT_EQ(first->common().unique_id, "JJLIVDXT");
  EXPECT_EQ(second->common().unique_id, "AIJCRIEQ");

  // An IEEE symbol keeps no identity but still takes its draw.
  state = 0;
  auto symbol = author_schematic_record(SchRecordKind::IeeeSymbol, state);
  auto after = author_schematic_record(SchRecordKind::Label, state);
  EXPECT_FALSE(symbol->common().unique_id.has_value());
  // This equals the second identity above, which shows that the symbol used up the first draw.
  EXPECT_EQ(after->common().unique_id, "AIJCRIEQ");
}

TEST(RecordAuthoring, AuthorRecordSeedsFromTheClock) {
  auto a = author_record(SchRecordKind::Wire);
  auto b = author_record(SchRecordKind::Wire);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->common().unique_id, b->common().unique_id);
  EXPECT_EQ(a->common().owner_index, -1);
}

}  // namespace
}  // namespace norvex::sch
