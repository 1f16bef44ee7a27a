#include "schematic/painters/source_sheet_entry_geometry/sheet_entry_shapes.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace norvex::schematic {
namespace {

std::vector<NativeIntPoint> outline(std::int64_t kind, std::int64_t side, std::int64_t style, NativeIntPoint at = {}) {
  SheetEntryOutline out;
  const std::size_t n = sheet_entry_outline(kind, side, at, style, out);
  return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)};
}

TEST(SheetEntryOutline, BlockAndTrianglePlacedBySide) {
  EXPECT_EQ(outline(0, 0, 0), (std::vector<NativeIntPoint>{{1500000, 400000}, {1500000, -400000}, {0, -400000}, {0, 400000}}));
  // On the right side the same rectangle lies from -1500000 to 0.
  EXPECT_EQ(outline(0, 1, 0), (std::vector<NativeIntPoint>{{0, 400000}, {0, -400000}, {-1500000, -400000}, {-1500000, 400000}}));
  // Style 5 on a left entry draws as 2; on a top entry 1 draws as 2 and 2 as 1.
  EXPECT_EQ(outline(0, 0, 5), outline(0, 0, 2));
  SheetEntryOutline two, one;
  const std::size_t n2 = sheet_entry_outline(0, 2, {}, 2, two);
  const std::size_t n1 = sheet_entry_outline(0, 0, {}, 1, one);
  ASSERT_EQ(n2, n1);
  // Top side (cx - y, cy - L + x): the style-1 shape of a left entry, turned down.
  for (std::size_t i = 0; i < n1; ++i) EXPECT_EQ(two[i], (NativeIntPoint{-one[i].y, one[i].x - 1500000})) << i;
}

TEST(SheetEntryOutline, TheRoundedArrowhead) {
  std::array<NativeIntPoint, 366> h{};
  ASSERT_EQ(rounded_arrowhead_outline(h), 366u);
  EXPECT_EQ(h[0], (NativeIntPoint{17158, 100000}));
  EXPECT_EQ(h[1], (NativeIntPoint{-112131, 229290}));
  EXPECT_EQ(h[181], (NativeIntPoint{29289, 370710}));
  EXPECT_EQ(h[182], (NativeIntPoint{400000, 0}));
  EXPECT_EQ(h[183], (NativeIntPoint{400000, 0}));  // the tip twice
  EXPECT_EQ(h[184], (NativeIntPoint{29289, -370710}));
  EXPECT_EQ(h[365], (NativeIntPoint{17158, -100000}));
  EXPECT_EQ(outline(2, 0, 3).size(), 732u);
  EXPECT_EQ(outline(2, 0, 1).size(), 368u);
  EXPECT_EQ(outline(2, 0, 9).size(), 4u);  // a style outside 0..7 is the plain bar
  // A triangle entry of style 1 repeats its first point last.
  const auto triangle = outline(1, 0, 1);
  EXPECT_EQ(triangle.front(), triangle.back());
}

TEST(SheetEntryColors, PaintsAndHarnessTints) {
  const SheetEntryPaints paints = sheet_entry_paints(0x0000FF, 0x00FF00, 0);
  EXPECT_EQ(paints.outline, "#ff0000ff");
  EXPECT_EQ(paints.fill, "#00ff00ff");
  EXPECT_EQ(paints.harness_outline, "#ca64647d");  // m = (102, 0, 0): (202, 100, 100)
  EXPECT_EQ(paints.harness_fill, "#b650507d");     // (182, 80, 80)
  EXPECT_EQ(harness_entry_colors(0xFFFFFF), (HarnessEntryColors{0xFFFFFF, 0x9B9B9B}));
  EXPECT_EQ(harness_entry_colors(0), (HarnessEntryColors{0x282828, 0}));
}

}  // namespace
}  // namespace norvex::schematic
