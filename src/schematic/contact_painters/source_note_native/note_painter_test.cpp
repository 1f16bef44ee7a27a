#include "schematic/contact_painters/source_note_native/note_painter.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic {
namespace {

std::vector<NativeIntPoint> as_list(std::span<const NativeIntPoint> points) { return {points.begin(), points.end()}; }

TEST(NotePainter, FiguresOfExpandedAndCollapsedNotes) {
  const NoteFigures expanded = note_figures({0, 0, 3000000, 2000000}, false);
  EXPECT_EQ(as_list(expanded.outline), (std::vector<NativeIntPoint>{
                                           {0, 0}, {0, 2000000}, {3000000, 2000000}, {3000000, 1000000}, {2000000, 0}}));
  EXPECT_EQ(as_list(expanded.shadow), (std::vector<NativeIntPoint>{{200000, -200000},
                                                                  {200000, 1800000},
                                                                  {3200000, 1800000},
                                                                  {3200000, 800000},
                                                                  {2200000, -200000}}));
  EXPECT_EQ(as_list(expanded.flap), (std::vector<NativeIntPoint>{{2000000, 1000000}, {2000000, 0}, {3000000, 1000000}}));
  EXPECT_EQ(as_list(expanded.marker), (std::vector<NativeIntPoint>{{100000, 1500000}, {500000, 1500000}, {300000, 1800000}}));

  // The collapsed note's square (left 0, bottom 1000000, right 1000000, top 2000000).
  const NoteFigures collapsed = note_figures({0, 1000000, 1000000, 2000000}, true);
  EXPECT_EQ(as_list(collapsed.outline), (std::vector<NativeIntPoint>{
                                            {0, 1000000}, {0, 2000000}, {1000000, 2000000}, {1000000, 2000000}, {0, 1000000}}));
  EXPECT_EQ(as_list(collapsed.flap), (std::vector<NativeIntPoint>{{0, 2000000}, {0, 1000000}, {1000000, 2000000}}));
  EXPECT_EQ(as_list(collapsed.marker), (std::vector<NativeIntPoint>{{100000, 1900000}, {500000, 1900000}, {300000, 1600000}}));
}

TEST(NotePainter, FiguresWrapAtTheEdgeOfTheNativeRange) {
  // A note at the far right: the sums wrap in 32 bits instead of overflowing.
  const NoteFigures far = note_figures({2147000000, 0, 2147483647, 2000000}, false);
  EXPECT_EQ(far.shadow[2].x, static_cast<std::int32_t>(static_cast<std::uint32_t>(2147483647u + 200000u)));
}

}  // namespace
}  // namespace norvex::schematic
