/*
 * Checks the record bytes built from a small Region against values worked out by hand, and the
 * three refusals by their messages. Each test starts from a fresh fixture and changes only the
 * part it is about.
 */
#include "pcb/extraction/region_records.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/bytes.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/primitives/region.hpp"

namespace norvex::pcb::extraction {
namespace {

// Each point becomes 16 bytes, x before y, with no count in front; callers append the count
// themselves where the layout has one.
std::string binary64_points(std::initializer_list<std::pair<double, double>> points) {
  std::string out;
  for (auto [x, y] : points) {
    core::append_le<double>(out, x);
    core::append_le<double>(out, y);
  }
  return out;
}

// A triangular outline with one hole. The Region's outline is a view of the string held beside it,
// so that string must stay alive and unchanged while the Region is in use.
struct Fixture {
  std::string header = std::string(18, '\0');
  std::string outline = binary64_points({{1000, 0}, {2000, 0}, {2000, 500}});
  std::string holes;
  primitives::RegionPrimitive region;

  Fixture() {
    header[0] = 1;                                   // Top
    core::overwrite_le<std::uint16_t>(header, 3, 7);  // net 7
    core::append_le<std::uint32_t>(holes, 1);
    holes += binary64_points({{1500, 100}});
    region.payload = header;
    region.properties = "|NAME=R";
    region.outline = outline;
    region.hole_block = holes;
    region.hole_count = 1;
  }
};

TEST(RegionRecords, OutlineAndHolesMoveIntoTheFootprintAndTheNetIsCleared) {
  Fixture f;
  FootprintPlacement placement;
  // The origin is subtracted from x: 1000 becomes 0, 2000 becomes 1000 and the hole's 1500 becomes
  // 500, while y stays as it is.
  placement.origin_x = 1000;
  auto record = extract_region_record(f.region, 4, PcbLayer::of(PcbLayerKind::Bottom), std::string_view("|NAME=S"),
                                      placement);
  ASSERT_TRUE(record) << record.error().message();
  std::string moved;
  core::append_le<std::uint32_t>(moved, 3);
  moved += binary64_points({{0, 0}, {1000, 0}, {1000, 500}});
  core::append_le<std::uint32_t>(moved, 1);
  moved += binary64_points({{500, 100}});
  EXPECT_TRUE(record->ends_with("|NAME=S" + moved));
  // The header starts at byte 5 of the record, so its layer byte 0 is found at 5 and its net at 5
  // + 3 = 8.
  EXPECT_EQ((*record)[5], 32);                                     // the footprint layer
  EXPECT_EQ(core::read_le<std::uint16_t>(*record, 5 + 3), 0xFFFF);  // no net
}

TEST(RegionRecords, TrailingBytesGoInOnlyWhereTheOutlineStaysPut) {
  Fixture f;
  f.region.trailing = "TT";
  // A default placement leaves the vertices equal, so the trailing bytes pass; with no properties
  // given, the Region's own are written.
  auto kept = extract_region_record(f.region, 4, PcbLayer::of(PcbLayerKind::Top), std::nullopt, FootprintPlacement{});
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_TRUE(kept->ends_with("TT"));
  EXPECT_TRUE(kept->contains("|NAME=R"));

  FootprintPlacement moved;
  // The first vertex now moves from x 1000 to 900, which is enough to refuse the same trailing
  // bytes.
  moved.origin_x = 100;
  auto refused = extract_region_record(f.region, 4, PcbLayer::of(PcbLayerKind::Top), std::nullopt, moved);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail().message,
            "Region extraction needs writer evidence to regenerate this trailing generation");
  EXPECT_EQ(refused.error().context().record_index, 4u);
}

TEST(RegionRecords, IncompleteRegionsAreRefused) {
  Fixture f;
  f.region.outline.reset();
  auto no_outline = extract_region_record(f.region, 0, PcbLayer::of(PcbLayerKind::Top), std::nullopt, {});
  ASSERT_FALSE(no_outline);
  EXPECT_EQ(no_outline.error().detail().message, "Region extraction needs a complete outline");
  // A second fixture is needed because the outline is checked first: with it still missing, the
  // properties check would not be reached.
  Fixture g;
  g.region.properties.reset();
  auto no_properties = extract_region_record(g.region, 0, PcbLayer::of(PcbLayerKind::Top), std::nullopt, {});
  ASSERT_FALSE(no_properties);
  EXPECT_EQ(no_properties.error().detail().message, "Region extraction needs complete properties");
}

}  // namespace
}  // namespace norvex::pcb::extraction
