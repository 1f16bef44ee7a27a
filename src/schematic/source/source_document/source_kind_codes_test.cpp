/*
 * Checks the kind conversions in both directions, the colour dimming of masked objects, and how
 * the sheet model answers for slots its tables do not hold. The tests share no state; the kind
 * tests walk whole ranges, so a variant added without its matching table row shows up here.
 */
#include "schematic/source/source_document/source_kind_codes.hpp"

#include <gtest/gtest.h>

#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_document {
namespace {

using K = paint_ir::PaintRecordKind;
using V = sch::SchRecordVariant;

TEST(SourceKindCodes, StoredCodeIsTheVariantPlusTwoBothWays) {
  EXPECT_EQ(source_kind_code(V::Component), 2);
  EXPECT_EQ(source_kind_code(V::Blanket), 50);
  EXPECT_EQ(source_kind_code(V::CrossSheetConnector), 52);
  // Runs past 52 so that both ends of the valid range are tested; each code that has a variant
  // must also convert back to itself.
  for (std::uint8_t code = 0; code < 60; ++code) {
    const auto variant = variant_of_kind_code(code);
    EXPECT_EQ(variant.has_value(), code >= 2 && code <= 52) << int(code);
    if (variant) {
      EXPECT_EQ(source_kind_code(*variant), code);
    }
  }
}

TEST(SourceKindCodes, EveryVariantsRecordNumberHasASourceKind) {
  // Every kind a typed record can have but the ObjectDefinition gets a source kind through its
  // RECORD number.
  for (std::size_t v = 0; v < sch::kSchRecordVariantCount; ++v) {
    // The variant's number indexes this list, and the kind found there, cast to an integer, is the
    // RECORD number to look up.
    const auto kind = sch::detail::kVariantKinds[v];
    const auto source = identity_record_kind(static_cast<std::uint64_t>(kind));
    EXPECT_EQ(source.has_value(), kind != sch::SchRecordKind::ObjectDefinition) << v;
  }
  struct Case {
    std::uint64_t record;
    std::optional<K> kind;
  };
  // 19 is a gap inside the table and 1000 lies beyond it; 256 + 41 would come back as Parameter if
  // the number were cut to its low byte.
  for (const Case& c : {Case{0, K::FileHeader}, Case{17, K::PowerPort}, Case{27, K::Wire}, Case{34, K::Designator},
                        Case{46, K::MapDefinerList}, Case{48, K::ImplParams}, Case{129, std::nullopt},
                        Case{226, K::Hyperlink}, Case{19, std::nullopt}, Case{1000, std::nullopt},
                        Case{256 + 41, std::nullopt}}) {
    EXPECT_EQ(identity_record_kind(c.record), c.kind) << c.record;
  }
  EXPECT_EQ(paint_ir::record_kind_wire_name(*identity_record_kind(225)), "blanket");
}

TEST(SourceKindCodes, RolesNamePinsAndParameters) {
  EXPECT_EQ(identity_role(K::Pin), paint_ir::PaintSourceRole::Pin);
  EXPECT_EQ(identity_role(K::Designator), paint_ir::PaintSourceRole::Parameter);
  EXPECT_EQ(identity_role(K::Parameter), paint_ir::PaintSourceRole::Parameter);
  EXPECT_EQ(identity_role(K::Wire), paint_ir::PaintSourceRole::Object);
}

TEST(MaskDimmedColor, MovesEachChannelHalfWayToTheMiddle) {
  EXPECT_EQ(mask_dimmed_color(true, 0, 0xFF8040u), 0xBF8060u);  // (64,128,255) -> (96,128,191)
  // The top byte is dropped from a dimmed colour, and a zero channel rises to 64 (0x40).
  EXPECT_EQ(mask_dimmed_color(true, 0, 0xFF000000u), 0x404040u);
  // Halves round towards 128: 1 gives 64.5 and becomes 65, while 129 gives 128.5 and becomes 128.
  EXPECT_EQ(mask_dimmed_color(true, 0, 0x818001u), 0x808041u);  // 1 -> 65, 128 and 129 stay 128
  EXPECT_EQ(mask_dimmed_color(false, 0x12345678u, 0xFF8040u), 0x12345678u);
}

TEST(SourceDocument, SlotsPastTheTablesReadAsAbsent) {
  SourceDocument model;
  // A chain of three: slot 0 has no owner, slot 1 belongs to the sheet and is a root, slot 2
  // belongs to slot 1 and is not.
  model.index.owners = {OptionalSlot{}, OptionalSlot::of(0), OptionalSlot::of(1)};
  model.index.children = {{1}, {2}, {}};
  EXPECT_TRUE(model.index.is_root(1));
  EXPECT_FALSE(model.index.is_root(2));
  EXPECT_FALSE(model.index.is_root(9));
  EXPECT_TRUE(model.index.children_of(9).empty());
  // Only the index was filled, so even slot 0 has no record: each accessor is bounded by its own
  // table, not by a common slot count.
  EXPECT_EQ(model.record(0), nullptr);
  EXPECT_FALSE(model.is_admitted(4));
  EXPECT_EQ(model.family_of(4), SourceFamily::None);
  EXPECT_EQ(model.identity(4), nullptr);
}

}  // namespace
}  // namespace norvex::schematic::source_document
