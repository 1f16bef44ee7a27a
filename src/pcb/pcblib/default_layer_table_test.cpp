/*
 * Runs the layer-table functions on copies of the stored default rows and compares keys, values
 * and row positions. The first test pins the stored layout, and the exact row counts and
 * neighbouring rows expected later rest on it. The others change layers that the table already
 * has, add one it lacks, and feed in rows that must be normalised or refused.
 */
#include "pcb/pcblib/default_layer_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace norvex::pcb::pcblib {
namespace {

// Each call makes a fresh copy, so edits in one case do not reach another.
LayerTableRows stored() {
  const auto rows = default_library_data_rows();
  return LayerTableRows(rows.begin(), rows.end());
}

// Gives -1 for an absent row; the tests assert against that before they index its neighbours.
std::ptrdiff_t position(const LayerTableRows& rows, std::string_view row) {
  const auto it = std::find(rows.begin(), rows.end(), row);
  return it == rows.end() ? -1 : it - rows.begin();
}

// Returns the first match, while the code under test looks up the last, so it also shows whether
// repeated rows agree. "<absent>" keeps a missing key apart from an empty value.
std::string value(const LayerTableRows& rows, std::string_view key) {
  for (const std::string& row : rows) {
    if (row_key(row) == key) return row.substr(key.size() + 1);
  }
  return "<absent>";
}

TEST(DefaultLayerTable, StoredRowsStandWhereTheLayoutPutsThem) {
  const LayerTableRows rows = stored();
  ASSERT_EQ(rows.size(), 2073u);
  EXPECT_EQ(rows[0], "FILENAME=empty.$$$");
  EXPECT_EQ(rows[5], "V9_MASTERSTACK_STYLE=0");
  EXPECT_TRUE(rows[11].starts_with("V9_STACK_LAYER0_ID={"));
  EXPECT_TRUE(rows[65].starts_with("V9_CACHE_LAYER0_ID={"));
  EXPECT_EQ(rows[615], "LAYERMASTERSTACK_V8STYLE=0");
  EXPECT_TRUE(rows[621].starts_with("LAYER_V8_0ID={"));
  EXPECT_EQ(rows[895], "TOPTYPE=3");
  EXPECT_EQ(rows[906], "LAYER1NAME=Top Layer");
  for (std::size_t at : {951u, 997u, 1641u}) EXPECT_EQ(rows[at], "RECORD=Board") << at;
  EXPECT_EQ(rows[1660], "LAYERV7_0LAYERID=16908305");
  EXPECT_EQ(rows[1820], "RECORD=Board");
  EXPECT_EQ(rows[2072], "REVISIONNAMINGSCHEMEGUID=");
  EXPECT_EQ(value(rows, "V9_CACHE_LAYER69_ID"), "{D2FA84BE-2DD0-4ACC-8CD1-DDED1723AE97}");
  EXPECT_EQ(value(rows, "LAYER_V8_11ID"), value(rows, "V9_CACHE_LAYER69_ID"));
  EXPECT_EQ(value(rows, "LAYER57MECHENABLED"), "TRUE");
  EXPECT_EQ(value(rows, "LAYERSET5LAYERS"), "Mechanical1");
}

TEST(DefaultLayerTable, AMechanicalLayerSettingKeepsEveryFormInAgreement) {
  LayerTableRows rows = stored();
  // Layer 5 is LAYER61 (56 + 5), cache group 73 (68 + 5) and V8 group 15 (10 + 5).
  ASSERT_TRUE(apply_mechanical_layer_setting(rows, 5, std::nullopt, true));
  EXPECT_EQ(value(rows, "LAYER61NAME"), "Mechanical 5");
  EXPECT_EQ(value(rows, "LAYER61MECHENABLED"), "TRUE");
  EXPECT_EQ(value(rows, "V9_CACHE_LAYER73_MECHENABLED"), "TRUE");
  EXPECT_EQ(value(rows, "LAYER_V8_15MECHENABLED"), "TRUE");
  EXPECT_EQ(rows.size(), 2073u);  // no V7 row added
  // Mechanical1 is already enabled in the stored rows, so it is listed ahead of the new layer.
  EXPECT_TRUE(value(rows, "LAYERSET1LAYERS").ends_with(",KeepOutLayer,Mechanical1,Mechanical5,DrillDrawing"));
  EXPECT_EQ(value(rows, "LAYERSET5LAYERS"), "Mechanical1,Mechanical5");

  LayerTableRows off = stored();
  ASSERT_TRUE(apply_mechanical_layer_setting(off, 1, std::nullopt, false));
  EXPECT_EQ(value(off, "LAYER57MECHENABLED"), "FALSE");
  EXPECT_EQ(value(off, "V9_CACHE_LAYER69_MECHENABLED"), "FALSE");
  EXPECT_EQ(value(off, "LAYER_V8_11MECHENABLED"), "FALSE");
  EXPECT_TRUE(value(off, "LAYERSET1LAYERS").ends_with(",KeepOutLayer,DrillDrawing"));
  // With the only enabled layer switched off the row stays, with an empty value.
  EXPECT_EQ(value(off, "LAYERSET5LAYERS"), "");

  LayerTableRows named = stored();
  // Layer 20 lies above 16, so its groups are 89 (69 + 20) and 43 (23 + 20), and its set entry
  // comes behind DrillDrawing. The blanks around the name are trimmed.
  ASSERT_TRUE(apply_mechanical_layer_setting(named, 20, "  Assembly  ", true));
  EXPECT_EQ(value(named, "LAYERV7_3NAME"), "Assembly");
  EXPECT_EQ(value(named, "V9_CACHE_LAYER89_NAME"), "Assembly");
  EXPECT_EQ(value(named, "LAYER_V8_43NAME"), "Assembly");
  EXPECT_TRUE(value(named, "LAYERSET1LAYERS").ends_with(",Mechanical1,DrillDrawing,Mechanical20"));
  // A later setting without a name keeps the name; one of blanks does too.
  ASSERT_TRUE(apply_mechanical_layer_setting(named, 20, "   ", false));
  // The blank argument is passed over and the name is taken from the slot's own NAME row.
  EXPECT_EQ(value(named, "LAYERV7_3NAME"), "Assembly");
  EXPECT_EQ(value(named, "LAYERV7_3MECHENABLED"), "FALSE");
}

TEST(DefaultLayerTable, ALayerBeyondTheStoredOnesGetsNewRows) {
  LayerTableRows rows = stored();
  // Identifier 16908321 is in no stored slot or group, so all three forms have to add rows.
  ASSERT_TRUE(apply_mechanical_layer_setting(rows, 33, std::nullopt, true));
  const std::string guid = "{8AE2EBF8-9664-5B04-AE98-57A21FB76D67}";
  EXPECT_EQ(mechanical_layer_guid(33), guid);
  // The new V7 slot stands before the boundary row that follows the LAYER10 rows.
  const auto slot = position(rows, "LAYERV7_16LAYERID=16908321");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(rows[slot - 1], "LAYER10DIELMATERIAL=FR-4");
  EXPECT_EQ(rows[slot + 1], "LAYERV7_16NAME=Mechanical 33");
  // The slot is ten rows long, so the boundary row now follows directly behind it.
  EXPECT_EQ(rows[slot + 10], "RECORD=Board");
  const auto cache = position(rows, "V9_CACHE_LAYER102_ID=" + guid);
  ASSERT_GE(cache, 0);
  EXPECT_TRUE(rows[cache - 1].starts_with("V9_CACHE_LAYER101_MECHENABLED="));
  const auto v8 = position(rows, "LAYER_V8_56ID=" + guid);
  ASSERT_GE(v8, 0);
  EXPECT_TRUE(rows[v8 - 1].starts_with("LAYER_V8_55MECHENABLED="));
  // The rows of a new group run ID, NAME, LAYERID, which puts LAYERID two behind ID.
  EXPECT_EQ(rows[v8 + 2], "LAYER_V8_56LAYERID=16908321");
  EXPECT_TRUE(value(rows, "LAYERSET1LAYERS").ends_with(",Mechanical1,DrillDrawing,Mechanical33"));
  EXPECT_EQ(value(rows, "LAYERSET5LAYERS"), "Mechanical1,Mechanical33");
  // Ten rows for the V7 slot and five for each of the two groups.
  EXPECT_EQ(rows.size(), 2073u + 10 + 5 + 5);

  // The second run finds the slot and the groups by identifier and rewrites them in place, so
  // nothing may be added or moved.
  const LayerTableRows once = rows;
  ASSERT_TRUE(apply_mechanical_layer_setting(rows, 33, std::nullopt, true));
  EXPECT_EQ(rows, once);
}

TEST(DefaultLayerTable, SourceRowsAreCanonicalisedOrRefused) {
  LayerTableRows rows = stored();
  // Appended at the end, these rows hold the last value of their keys and therefore win over the
  // stored ones.
  rows.push_back("LAYER2PREV= 007 ");
  rows.push_back("LAYER3MECHENABLED=true\r");
  ASSERT_TRUE(apply_mechanical_layer_setting(rows, 2, std::nullopt, true));
  EXPECT_EQ(value(rows, "LAYER2PREV"), "7");  // every row of the key takes its last value
  // Layer 3 is normalised although the setting is for layer 2, because the whole table is brought
  // into canonical form.
  EXPECT_EQ(rows.back(), "LAYER3MECHENABLED=TRUE");

  LayerTableRows broken = stored();
  // The bad integer belongs to layer 4 and still stops a setting for layer 2.
  broken.push_back("LAYER4NEXT=x");
  auto refused = apply_mechanical_layer_setting(broken, 2, std::nullopt, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message, "invalid source PcbLib LAYER4NEXT integer");

  // Canonicalising an empty table succeeds; the failure comes from looking for the place of a new
  // V7 slot.
  LayerTableRows empty;
  EXPECT_EQ(apply_mechanical_layer_setting(empty, 40, std::nullopt, true).error().detail().message,
            "default PcbLib layer table is absent");
}

TEST(DefaultLayerTable, CanonicalIntegerTexts) {
  // Covers blanks with leading zeros, a plus sign with a digit separator, negative zero and a
  // plain negative number.
  const std::pair<const char*, const char*> valid[] = {{" 007 ", "7"}, {"+1_000", "1000"}, {"-0", "0"}, {"-12", "-12"}};
  for (const auto& [in, out] : valid) EXPECT_EQ(canonical_integer_text(in), out) << in;
  for (const char* in : {"", "1__0", "_1", "1_", "1.5", "x", "-"}) EXPECT_FALSE(canonical_integer_text(in)) << in;
  EXPECT_EQ(layer_table_field_of_key("LAYER12DIELMATERIAL"), "DIELMATERIAL");
  EXPECT_EQ(layer_table_field_of_key("LAYERV7_3LAYERID"), "LAYERID");
  // In turn: LAYERID without the V7 prefix, no slot number, no digit after LAYER (twice), and
  // extra text behind a known field.
  for (const char* key : {"LAYER12LAYERID", "LAYERV7_NAME", "LAYERSET1LAYERS", "LAYER_V8_0NAME", "LAYER1NAMEX"}) {
    EXPECT_FALSE(layer_table_field_of_key(key)) << key;
  }
}

}  // namespace
}  // namespace norvex::pcb::pcblib
