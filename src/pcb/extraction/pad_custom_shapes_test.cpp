#include "pcb/extraction/pad_custom_shapes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pcb/streams/stream_test_support.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/primitives/pad_authoring.hpp"
#include "pcb/records/primitive_test_support.hpp"

namespace norvex::pcb::extraction {
namespace {

using pcb::testing::property_record;
using pcb::testing::u32;

using pcb::testing::kMil;

std::string pad(PcbLayerKind layer, std::int32_t x_mils) {
  primitives::SourceFreePad pad;
  pad.designator = "1";
  pad.layer = *encode_legacy_layer(PcbLayer::of(layer));
  pad.x = x_mils * kMil;
  pad.y = 50 * kMil;
  pad.top_width = pad.top_height = 10 * kMil;
  auto written = primitives::write_source_free_pad(pad);
  EXPECT_TRUE(written) << written.error().message();
  return written.value_or("");
}

// A 20 mil square Region around (x, 50 mil), optionally the shape of Pad `pad_index`.
std::string region(PcbLayerKind layer, std::int32_t x_mils, std::optional<std::uint32_t> pad_index = {}) {
  primitives::SourceFreeRegion region;
  region.layer = *encode_legacy_layer(PcbLayer::of(layer));
  const std::int32_t x0 = (x_mils - 10) * kMil, x1 = (x_mils + 10) * kMil;
  region.outline = {{x0, 40 * kMil}, {x1, 40 * kMil}, {x1, 60 * kMil}, {x0, 60 * kMil}};
  region.custom_pad_index = pad_index;
  auto written = primitives::write_source_free_region(region);
  EXPECT_TRUE(written) << written.error().message();
  return written.value_or("");
}

TEST(PadCustomShapes, LinkedAndRecordedShapesCompletedOnThePadsSide) {
  using K = PcbLayerKind;
  auto board = parse_pcbdoc(pcb::testing::inventory_of({
      {"Pads6/Header", u32(4)},
      {"Pads6/Data", pad(K::MultiLayer, 50) + pad(K::Top, 200) + pad(K::TopPaste, 300) + pad(K::Top, 400)},
      {"Regions6/Header", u32(6)},
      {"Regions6/Data", region(K::Top, 50, 1) + region(K::Bottom, 50) + region(K::TopSolder, 50) +
                            region(K::Top, 200) + region(K::TopPaste, 300) + region(K::Top, 400)},
      {"CustomShapes/Header", u32(3)},
      {"CustomShapes/Data", property_record("|PRIMITIVEINDEX=1") + property_record("|PRIMITIVEINDEX=2") +
                                property_record("|PRIMITIVEINDEX=9")},
  }));
  ASSERT_TRUE(board);
  auto shapes = associate_pad_custom_shapes(*board);
  ASSERT_TRUE(shapes) << shapes.error().message();
  ASSERT_EQ(shapes->pads.size(), 4u);
  ASSERT_EQ(shapes->regions.size(), 6u);
  // The multi-layer Pad linked on the top layer gains the bottom and top solder layers where
  // Regions lie under it, sorted by layer.
  EXPECT_EQ(shapes->per_pad[0], (std::vector<CustomShapeEntry>{{0, 1, {}}, {1, 32, {}}, {2, 37, {}}}));
  EXPECT_EQ(shapes->per_pad[1], (std::vector<CustomShapeEntry>{{3, 1, {}}}));
  EXPECT_TRUE(shapes->per_pad[2].empty());  // a paste Pad takes no custom shape
  EXPECT_TRUE(shapes->per_pad[3].empty());  // a Region under a Pad is not a link by itself
}

}  // namespace
}  // namespace norvex::pcb::extraction
