#include "pcb/extraction/region_index.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "core/bytes.hpp"
#include "pcb/primitives/pad.hpp"

namespace norvex::pcb::extraction {
namespace {

using primitives::ContourPoint;

// A box in mils as an outline, with extra points on its bottom edge to change the point count.
RegionIndex::Outline box(double x0, double y0, double x1, double y1, std::size_t region, std::size_t extra = 0,
                         std::optional<std::uint16_t> component = std::nullopt,
                         std::optional<std::uint16_t> net = std::nullopt) {
  RegionIndex::Outline outline{{{x0, y0}}, region, component, net};
  for (std::size_t i = 1; i <= extra; ++i) outline.points.push_back({x0 + (x1 - x0) * i / (extra + 1), y0});
  outline.points.insert(outline.points.end(), {{x1, y0}, {x1, y1}, {x0, y1}});
  return outline;
}

primitives::PadPrimitive pad_at(double x_mils, double y_mils) {
  primitives::PadPrimitive pad;
  pad.x = static_cast<std::int32_t>(std::lround(x_mils * 10000));
  pad.y = static_cast<std::int32_t>(std::lround(y_mils * 10000));
  pad.header.layer = PcbLayer::of(PcbLayerKind::Top);
  pad.header.component_index = primitives::PrimitiveHeader::kNoIndex;
  return pad;
}

TEST(RegionIndex, TheSmallestContainingOutlineWins) {
  RegionIndex index;
  index.insert(1, box(0, 0, 100, 100, 0));
  index.insert(1, box(40, 40, 60, 60, 1, 2));
  index.insert(1, box(40, 40, 60, 60, 2, 1));
  index.insert(1, box(40, 40, 60, 60, 3, 1));
  index.insert(32, box(49, 49, 51, 51, 4));
  EXPECT_EQ(index.find_containing(pad_at(50, 50), 1, false), 2u);  // equal boxes: fewer points, then earlier
  EXPECT_EQ(index.find_containing(pad_at(10, 10), 1, false), 0u);
  EXPECT_EQ(index.find_containing(pad_at(101, 10), 1, false), std::nullopt);
  EXPECT_EQ(index.find_containing(pad_at(50, 50), 32, false), 4u);
  EXPECT_EQ(index.find_containing(pad_at(50, 50), 2, false), std::nullopt);
}

TEST(RegionIndex, OutlinesThatCannotContainAreDropped) {
  RegionIndex index;
  index.insert(1, {{{0, 0}, {100, 100}}, 0, {}, {}});
  index.insert(1, {{{0, 0}, {100, 0}, {std::numeric_limits<double>::infinity(), 100}}, 1, {}, {}});
  EXPECT_EQ(index.size(), 0u);
  EXPECT_EQ(index.find_containing(pad_at(50, 10), 1, false), std::nullopt);
}

TEST(RegionIndex, PointsInsideTheBoxButOutsideTheOutlineAreNotContained) {
  RegionIndex index;
  // An L shape: the upper right quarter of its box is outside.
  index.insert(1, {{{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}, 7, {}, {}});
  EXPECT_EQ(index.find_containing(pad_at(25, 75), 1, false), 7u);
  EXPECT_EQ(index.find_containing(pad_at(75, 75), 1, false), std::nullopt);
}

TEST(RegionIndex, OwnershipAndNetsMustAgreeUnlessIgnored) {
  RegionIndex index;
  index.insert(1, box(0, 0, 100, 100, 0, 0, 3));
  index.insert(1, box(0, 0, 100, 100, 1, 1, std::nullopt, 5));
  primitives::PadPrimitive owned = pad_at(50, 50);
  owned.header.component_index = 4;
  EXPECT_EQ(index.find_containing(owned, 1, false), std::nullopt);
  EXPECT_EQ(index.find_containing(owned, 1, true), 0u);
  owned.header.component_index = 3;
  EXPECT_EQ(index.find_containing(owned, 1, false), 0u);
  // A free Pad on net 6 does not take the Region of net 5, but does take the one without a net.
  primitives::PadPrimitive free_pad = pad_at(50, 50);
  free_pad.header.has_net = true;
  free_pad.header.net_value = 6;
  EXPECT_EQ(index.find_containing(free_pad, 1, false), 0u);
  free_pad.header.net_value = 5;
  EXPECT_EQ(index.find_containing(free_pad, 1, false), 0u);  // both match: the box areas tie, fewer points win
}

TEST(RegionIndex, TheShapeOffsetTurnsWithThePad) {
  std::string by_layer(596, '\0');
  core::store_le<std::int32_t>(by_layer.data() + 275, 100000);  // 10 mil along x on the top slot
  core::store_le<std::int32_t>(by_layer.data() + 403 + 4 * 31, 200000);  // 20 mil along y on the bottom slot
  primitives::PadPrimitive pad = pad_at(0, 0);
  pad.source.by_layer_payload = by_layer;
  struct Case {
    double rotation;
    PcbLayerKind layer;
    ContourPoint centre;
  };
  const Case cases[] = {
      {0, PcbLayerKind::Top, {10, 0}},
      {90.0000000001, PcbLayerKind::Top, {0, 10}},
      {-90, PcbLayerKind::MultiLayer, {0, -10}},
      {45, PcbLayerKind::Top, {7.0711, 7.0711}},  // each coordinate rounded to a whole unit
      {0, PcbLayerKind::BottomSolder, {0, 20}},
      {180, PcbLayerKind::Bottom, {0, -20}},
  };
  for (const Case& c : cases) {
    pad.rotation = c.rotation;
    pad.header.layer = PcbLayer::of(c.layer);
    EXPECT_EQ(pad_shape_centre(pad), c.centre) << c.rotation;
  }
  // Without the full by-layer payload there is no offset.
  pad.source.by_layer_payload = std::string_view(by_layer).substr(0, 595);
  EXPECT_EQ(pad_shape_centre(pad), (ContourPoint{0, 0}));
}

TEST(RegionIndex, ManyOutlinesInOneColumnOrRowOnlyTheOneUnderThePointCounts) {
  RegionIndex index;
  // Equal x ranges stacked in y, then equal y ranges side by side in x: each one shares one
  // range with all the others and must still be told apart by the other.
  for (std::size_t i = 0; i < 4096; ++i) index.insert(1, box(0, static_cast<double>(i), 1, i + 0.5, i));
  for (std::size_t i = 0; i < 4096; ++i) index.insert(1, box(10 + static_cast<double>(i), 0, 10 + i + 0.5, 1, 4096 + i));
  EXPECT_EQ(index.find_containing(pad_at(0.5, 4000.25), 1, false), 4000u);
  EXPECT_EQ(index.find_containing(pad_at(0.5, 4000.75), 1, false), std::nullopt);
  EXPECT_EQ(index.find_containing(pad_at(4010.25, 0.5), 1, false), 8096u);
  EXPECT_EQ(index.find_containing(pad_at(4010.75, 0.5), 1, false), std::nullopt);
}

// Boxes of every size from a fraction of a mil to the width of a board, on both sides of the
// origin, against the plain rule: a box holds a point on its left and top edges but not on its
// right or bottom ones, the smallest box wins, then the fewest points, then the earliest.
TEST(RegionIndex, AgreesWithAPlainScanOverBoxesOfEverySize) {
  std::mt19937 random(22);
  struct Box {
    std::int32_t x0, y0, x1, y1;  // 0.0001 mil units, as a Pad's position
    std::size_t extra;
  };
  std::vector<Box> boxes;
  RegionIndex index;
  for (std::size_t i = 0; i < 600; ++i) {
    const int magnitude = std::uniform_int_distribution<int>(0, 12)(random);
    const std::int32_t limit = 10 << magnitude;
    const std::int32_t scale = i % 3 == 0 ? 1000 : 10;
    const std::int32_t x0 = std::uniform_int_distribution<std::int32_t>(-2000, 2000)(random) * scale;
    const std::int32_t y0 = std::uniform_int_distribution<std::int32_t>(-2000, 2000)(random) * scale;
    const std::int32_t w = std::uniform_int_distribution<std::int32_t>(1, limit)(random) * scale;
    const std::int32_t h = std::uniform_int_distribution<std::int32_t>(1, limit)(random) * scale;
    // Every tenth box repeats an earlier one, with one more or the same number of points.
    const Box b = i % 10 == 9 ? Box{boxes[i / 2].x0, boxes[i / 2].y0, boxes[i / 2].x1, boxes[i / 2].y1, i % 20 == 9}
                              : Box{x0, y0, x0 + w, y0 + h, i % 2};
    boxes.push_back(b);
    index.insert(1, box(b.x0 / 10000.0, b.y0 / 10000.0, b.x1 / 10000.0, b.y1 / 10000.0, i, b.extra));
  }
  auto expected = [&](std::int32_t x, std::int32_t y) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    auto area = [&](std::size_t i) {
      return static_cast<double>(boxes[i].x1 - boxes[i].x0) * static_cast<double>(boxes[i].y1 - boxes[i].y0);
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      if (x < b.x0 || x >= b.x1 || y <= b.y0 || y > b.y1) continue;
      if (!best || area(i) < area(*best) || (area(i) == area(*best) && b.extra < boxes[*best].extra)) best = i;
    }
    return best;
  };
  std::vector<std::pair<std::int32_t, std::int32_t>> points;
  for (const Box& b : boxes) {
    points.insert(points.end(), {{b.x0, b.y1}, {b.x1, b.y1}, {b.x0, b.y0}, {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}});
  }
  for (int i = 0; i < 2000; ++i) {
    points.emplace_back(std::uniform_int_distribution<std::int32_t>(-2100, 2100)(random) * 1000,
                        std::uniform_int_distribution<std::int32_t>(-2100, 2100)(random) * 1000);
  }
  std::size_t found = 0;
  for (const auto& [x, y] : points) {
    const auto want = expected(x, y);
    found += want.has_value();
    ASSERT_EQ(index.find_containing(pad_at(x / 10000.0, y / 10000.0), 1, false), want) << x << ", " << y;
  }
  EXPECT_GT(found, points.size() / 4);  // the scan is not won by finding nothing
}

}  // namespace
}  // namespace norvex::pcb::extraction
