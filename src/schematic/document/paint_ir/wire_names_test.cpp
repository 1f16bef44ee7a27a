/*
 * Pins the wire names to the numeric values of their enumerations by casting plain numbers, so
 * that an entry moved in an enumeration or in its table makes a check fail, and checks how names
 * are measured.
 */
#include "schematic/document/paint_ir/wire_names.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic::paint_ir {
namespace {

TEST(PaintWireNames, TablesGiveEveryStoredValueItsName) {
  const char* kinds[] = {"schdoc", "schlib_symbol", "schlib_part", "physical_page", "object", "synthetic"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(source_kind_wire_name(static_cast<PaintSourceKind>(i)), kinds[i]);
  const char* profiles[] = {"onscreen", "physical_onscreen", "synthetic_onscreen"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(profile_wire_name(static_cast<PaintProfile>(i)), profiles[i]);
  EXPECT_EQ(record_kind_wire_name(static_cast<PaintRecordKind>(39)), "harness_splice");
  EXPECT_EQ(record_kind_wire_name(static_cast<PaintRecordKind>(51)), "impl_params");
  // One past the last of the 52 entries: the lookup gives an empty view and does not read beyond
  // the table.
  EXPECT_EQ(record_kind_wire_name(static_cast<PaintRecordKind>(52)), "");
  EXPECT_EQ(group_kind_wire_name(PaintGroupKind::EditorArtwork), "editor_artwork");
}

TEST(PaintWireNames, MeasuredNamesCountBytesAndUtf16Units) {
  const MeasuredWireName connection = measured_record_kind_name(PaintRecordKind::HarnessLayoutConnectionPoint);
  EXPECT_EQ(connection.wire_name, "harness_layout_connection_point");
  EXPECT_EQ(connection.byte_length, 31u);
  EXPECT_EQ(connection.utf16_units, 31u);
  // One ASCII letter, a four-byte character and a two-byte one: 1 + 4 + 2 bytes, and 1 + 2 + 1
  // units.
  const MeasuredWireName astral = measured_wire_name("a\xf0\x9f\x98\x80\xc3\xa9");
  EXPECT_EQ(astral.byte_length, 7u);
  EXPECT_EQ(astral.utf16_units, 4u);
}

}  // namespace
}  // namespace norvex::schematic::paint_ir
