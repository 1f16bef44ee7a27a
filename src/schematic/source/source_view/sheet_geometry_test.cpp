/*
 * Checks sheet_zone_counts on records built in memory, first with standard sizes and then with
 * custom ones. The two helpers set just the fields a case needs, and each test compares the result
 * with worked fine-unit numbers.
 */
#include "schematic/source/source_view/sheet_geometry.hpp"

#include <gtest/gtest.h>

#include "schematic/source/source_view/source_view_test_support.hpp"
#include "sch/primitives/sheet_header_record.hpp"

namespace norvex::schematic {
namespace {

// Only the value of the zones flag is set, not its presence, so the plain sheet below loses its
// band through the value alone.
sch::SheetRecord sheet(std::int64_t style, std::int64_t orientation, bool zones) {
  sch::SheetRecord r;
  r.sheet_style.value = style;
  r.workspace_orientation.value = orientation;
  r.reference_zones_off.value = !zones;
  return r;
}

sch::SheetRecord custom(std::int64_t orientation) {
  sch::SheetRecord r = sheet(0, orientation, true);
  r.use_custom_sheet.value = true;
  r.custom_x.whole.value = 1000;
  r.custom_x.fraction.value = 50000;
  r.custom_y.whole.value = 800;
  r.custom_margin_width.whole.value = 20;
  r.custom_x_zones.value = 3;
  r.custom_y_zones.value = 2;
  return r;
}

TEST(SheetZoneCounts, StandardSheets) {
  const SheetGeometry a4 = *sheet_zone_counts(sheet(0, 0, true));
  EXPECT_EQ(a4.width, 115000000);
  EXPECT_EQ(a4.height, 76000000);
  EXPECT_EQ(a4.outer, (IntRect{0, 0, 115000000, 76000000}));
  EXPECT_EQ(a4.inner, (IntRect{2000000, 2000000, 113000000, 74000000}));
  EXPECT_EQ(a4.zone_count_x, 4);
  EXPECT_EQ(a4.zone_count_y, 4);
  EXPECT_EQ(a4.title_anchor_x, 113000000);
  EXPECT_EQ(a4.title_anchor_y, 2000000);
  EXPECT_TRUE(a4.has_inner_area);
  const SheetGeometry a3 = *sheet_zone_counts(sheet(1, 1, true));
  // A3 is 1550 by 1110 in the table, so portrait makes 1110 the width.
  EXPECT_EQ(a3.width, 111000000);
  EXPECT_EQ(a3.height, 155000000);
  EXPECT_EQ(a3.zone_count_x, 4);
  EXPECT_EQ(a3.zone_count_y, 8);
  const SheetGeometry plain = *sheet_zone_counts(sheet(0, 0, false));
  EXPECT_EQ(plain.inner, plain.outer);
  EXPECT_EQ(plain.zone_count_x, 0);
  EXPECT_EQ(plain.zone_count_y, 0);
  // The title corner keeps its margin without the band: 115,000,000 - 2,000,000.
  EXPECT_EQ(plain.title_anchor_x, 113000000);
  EXPECT_EQ(sheet_size_name(13), "OrCAD A");
  EXPECT_EQ(sheet_size_name(18), "Custom");
}

TEST(SheetZoneCounts, CustomSheets) {
  const SheetGeometry landscape = *sheet_zone_counts(custom(0));
  // 1000 whole units and a fraction of 50,000 give 1000 * 100,000 + 50,000.
  EXPECT_EQ(landscape.width, 100050000);
  EXPECT_EQ(landscape.height, 80000000);
  EXPECT_EQ(landscape.zone_count_x, 3);
  EXPECT_EQ(landscape.zone_count_y, 2);
  const SheetGeometry portrait = *sheet_zone_counts(custom(1));
  EXPECT_EQ(portrait.width, 80000000);
  EXPECT_EQ(portrait.height, 100050000);
  EXPECT_EQ(portrait.zone_count_x, 2);
  EXPECT_EQ(portrait.zone_count_y, 3);
  sch::SheetRecord wide = custom(0);
  // One past the largest signed 32-bit value.
  wide.custom_x_zones.value = 2147483648;
  EXPECT_EQ(testing::refusal_reason(sheet_zone_counts(wide).error()), "native sheet zone count out of range");
  // With the custom flag clear the oversized count is not read, so the same record passes.
  wide.use_custom_sheet.value = false;
  EXPECT_TRUE(sheet_zone_counts(wide));
  sch::SheetRecord thin = custom(0);
  // A margin of 40,000,000 on both sides uses up the height of 80,000,000, leaving an inner height
  // of exactly 0, which does not count as area.
  thin.custom_margin_width.whole.value = 400;
  EXPECT_FALSE(sheet_zone_counts(thin)->has_inner_area);
  sch::SheetRecord negative = custom(0);
  negative.custom_x.whole.value = -1000;
  negative.custom_x.fraction.value = 0;
  const SheetGeometry flipped = *sheet_zone_counts(negative);
  EXPECT_EQ(flipped.outer.x0, -100000000);
  EXPECT_EQ(flipped.outer.x1, 0);
}

}  // namespace
}  // namespace norvex::schematic
