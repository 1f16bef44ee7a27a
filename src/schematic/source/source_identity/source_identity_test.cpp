/*
 * Checks the identity computation on small sheets parsed from field text: how a missing owner
 * identity spreads, what an empty unique id does, that owner cycles fail, and where the unit limit
 * falls. Each test fills a Sheet, takes a model that points into its records, and passes that
 * model with a hand-written admission list. The Sheet must therefore outlive the model and gain no
 * records after the model is taken.
 */
#include "schematic/source/source_identity/source_identity.hpp"

#include <gtest/gtest.h>

#include "sch/kind_fields/field_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::schematic::source_identity {
namespace {

using source_document::OptionalSlot;
using source_document::SourceDocument;

// Records parsed from their stored fields, each owned by the given slot (none for -1).
struct Sheet {
  std::vector<sch::SchRecord> records;
  std::vector<OptionalSlot> owners;
  void add(std::string_view fields, int owner) {
    records.push_back(sch::parse_schematic_record(sch::testing::record(fields)).value());
    owners.push_back(owner < 0 ? OptionalSlot{} : OptionalSlot::of(static_cast<std::uint64_t>(owner)));
  }
  SourceDocument model() const {
    SourceDocument m;
    // The model holds addresses of the vector's elements, which a later add could move.
    for (const auto& r : records) m.records.push_back(&r);
    m.owners = owners;
    return m;
  }
};

TEST(NativeSourceIdentity, AnOwnerWithoutIdentityLeavesItsChildrenWithout) {
  Sheet sheet;
  sheet.add("|RECORD=31", -1);
  sheet.add("|RECORD=1|UniqueID=COMP", 0);
  sheet.add("|RECORD=2|UniqueID=PIN", 1);
  sheet.add("|RECORD=27", 0);
  const SourceDocument model = sheet.model();
  // The component in slot 1 is not admitted, so the admitted pin it owns gets no identity either.
  auto ids = compute_source_identities(model, std::vector<std::uint8_t>{1, 0, 1, 1}, 4).value();
  EXPECT_FALSE(ids[1].has_value());
  EXPECT_FALSE(ids[2].has_value());
  ASSERT_TRUE(ids[3].has_value());
  // The non-admitted component still counts among the sheet's group: the wire is third.
  EXPECT_EQ(std::get<paint_ir::SourceOrdinalLocator>(ids[3]->locator).source_ordinal, 2);
  auto with_owner = compute_source_identities(model, std::vector<std::uint8_t>{1, 1, 1, 1}, 4).value();
  ASSERT_TRUE(with_owner[2].has_value());
  const auto& pin = std::get<paint_ir::PersistedUidLocator>(with_owner[2]->locator);
  EXPECT_EQ(pin.owner_source_key, with_owner[1]->source_key);
  EXPECT_EQ(with_owner[2]->role, paint_ir::PaintSourceRole::Pin);
  // Three slots are announced for a model of four, which fails before any record is read.
  EXPECT_EQ(compute_source_identities(model, std::vector<std::uint8_t>{1, 1, 1, 1}, 3).error().reason(),
            "source admission length differs");
}

TEST(NativeSourceIdentity, AnEmptyStoredUniqueIdGivesNoIdentity) {
  Sheet sheet;
  sheet.add("|RECORD=31", -1);
  // The field is there with no text, so the wire counts neither as having a unique id nor as free
  // to take an ordinal.
  sheet.add("|RECORD=27|UniqueID=", 0);
  const SourceDocument model = sheet.model();
  const auto ids = compute_source_identities(model, std::vector<std::uint8_t>{1, 1}, 2).value();
  EXPECT_FALSE(ids[1].has_value());
}

TEST(NativeSourceIdentity, OwnerCyclesAreRefused) {
  Sheet sheet;
  sheet.add("|RECORD=31", -1);
  // Slots 1 and 2 own each other: the climb goes 1, 2, 1 and finds slot 1 already on its path.
  sheet.add("|RECORD=1", 2);
  sheet.add("|RECORD=1", 1);
  const SourceDocument model = sheet.model();
  EXPECT_EQ(compute_source_identities(model, std::vector<std::uint8_t>{0, 1, 1}, 3).error().reason(),
            "normalized owner cycle");
}

TEST(NativeSourceIdentity, FourMillionUnitsPassAndOneMoreFails) {
  // An ordinal wire on the sheet takes 78 + 2 * 4 + 6 + 14 = 106 units, an ordinal pin
  // 78 + 2 * 3 + 3 + 14 = 101; 37652 wires and 88 pins take 4,000,000. A wire persisted with a
  // one-letter UniqueID takes 78 + 8 + 6 + 13 + 2 = 107, one unit more than an ordinal wire.
  for (const bool one_more : {false, true}) {
    Sheet sheet;
    sheet.records.reserve(37652 + 88 + 1);
    sheet.add("|RECORD=31", -1);
    for (int i = 0; i < 37652; ++i) sheet.add(one_more && i == 0 ? "|RECORD=27|UniqueID=A" : "|RECORD=27", 0);
    for (int i = 0; i < 88; ++i) sheet.add("|RECORD=2", 0);
    const SourceDocument model = sheet.model();
    std::vector<std::uint8_t> admitted(model.slot_count(), 1);
    // The sheet record is not admitted, so it adds no units and the sums above hold for the wires
    // and pins alone.
    admitted[0] = 0;
    const auto ids = compute_source_identities(model, admitted, model.slot_count());
    // With the extra unit the total stands at 3,999,900 before the last pin, whose 101 units would
    // make 4,000,001.
    EXPECT_EQ(ids.has_value(), !one_more);
    if (!ids) {
      EXPECT_EQ(ids.error().reason(), "utf16_unit_limit");
    }
  }
}

}  // namespace
}  // namespace norvex::schematic::source_identity
