/*
 * Compares rewritten region properties with full expected strings, so key order is checked along
 * with the values. Outlines are assembled from packed vertices and passed with a placement whose
 * origin or mirroring varies by test. The cases cover the closing vertex, the fate of the pad
 * index, mirrored arcs and a coordinate that does not fit.
 */
#include "pcb/extraction/custom_shape_properties.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/bytes.hpp"
#include "pcb/geometry/footprint_geometry.hpp"

namespace norvex::pcb::extraction {
namespace {

using namespace std::string_literals;

// One 37-byte extended vertex: arc flag, point, centre, radius, start and end angles.
std::string vertex(std::int32_t x, std::int32_t y, bool arc = false, std::int32_t cx = 0, std::int32_t cy = 0,
                   std::int32_t r = 0, double sa = 0, double ea = 0) {
  // The flag comes first and the fields follow without padding, which puts x at offset 1 and the
  // angles at 21 and 29, where the implementation loads them.
  std::string v(1, arc ? '\1' : '\0');
  core::append_le<std::int32_t>(v, x);
  core::append_le<std::int32_t>(v, y);
  core::append_le<std::int32_t>(v, cx);
  core::append_le<std::int32_t>(v, cy);
  core::append_le<std::int32_t>(v, r);
  core::append_le<double>(v, sa);
  core::append_le<double>(v, ea);
  return v;
}

const PcbLayer kTop = PcbLayer::of(PcbLayerKind::Top);
const PcbLayer kTopPaste = PcbLayer::of(PcbLayerKind::TopPaste);

TEST(CustomShapeProperties, ShapeKeysListTheOutlineWithoutItsClosingRepeat) {
  FootprintPlacement placement;
  placement.origin_x = 100000;  // 10 mil
  // Five vertices go in, but the last repeats the first, so four are written. With the origin at
  // 100000, x = 200000 becomes 10mil and centre x = 150000 becomes 5mil, while the radius of 50000
  // stays 5mil because the origin does not apply to it.
  const std::string outline = vertex(100000, 0) + vertex(200000, 0) + vertex(200000, 100000, true, 150000, 100000, 50000, 0, 180) +
                              vertex(100000, 100000) + vertex(100000, 0);
  auto text = custom_shape_region_properties("|PADINDEX=17|NAME=x\0"s, "|PADINDEX=17|NAME=x\0"s, outline, kTop, 2,
                                             placement);
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(*text,
            "PADINDEX=2|NAME=x|MAINCONTOURVERTEXCOUNT=4"
            "|KIND0=0|VX0=0mil|VY0=0mil|CX0=0mil|CY0=0mil|SA0=0|EA0=0|R0=0mil"
            "|KIND1=0|VX1=10mil|VY1=0mil|CX1=0mil|CY1=0mil|SA1=0|EA1=0|R1=0mil"
            "|KIND2=1|VX2=10mil|VY2=10mil|CX2=5mil|CY2=10mil|SA2=0|EA2=180|R2=5mil"
            "|KIND3=0|VX3=0mil|VY3=10mil|CX3=0mil|CY3=0mil|SA3=0|EA3=0|R3=0mil"
            "|V7_LAYER=TOP|ISSHAPEBASED=TRUE\0"s);
}

TEST(CustomShapeProperties, PadIndexFollowsTheLayerAndTheShapeKeys) {
  const FootprintPlacement placement;
  const std::string straight = vertex(0, 0) + vertex(10000, 0) + vertex(0, 10000) + vertex(0, 0);
  const std::string arced = vertex(0, 0) + vertex(10000, 0, true, 5000, 0, 5000, 0, 180) + vertex(0, 0);
  struct Case {
    PcbLayer layer;
    std::optional<std::string> outline;
    std::string expected;
  };
  // On copper the pad number 2 replaces 17 even without an outline. On the paste layer a straight
  // outline behaves like none at all: no vertex keys are written and the original 17 survives.
  const Case cases[] = {
      {kTop, std::nullopt, "PADINDEX=2|NAME=x|V7_LAYER=TOP|ISSHAPEBASED=TRUE"},
      {kTopPaste, straight, "PADINDEX=17|NAME=x|V7_LAYER=TOPPASTE|ISSHAPEBASED=TRUE"},
      {kTopPaste, std::nullopt, "PADINDEX=17|NAME=x|V7_LAYER=TOPPASTE|ISSHAPEBASED=TRUE"},
  };
  // Without a final NUL in the Region's own text none is written.
  for (const Case& c : cases) {
    auto text = custom_shape_region_properties("|PADINDEX=17|NAME=x", "|PADINDEX=17|NAME=x", c.outline, c.layer, 2,
                                               placement);
    ASSERT_TRUE(text) << text.error().message();
    EXPECT_EQ(*text, c.expected);
  }
  // A single arc is enough to bring the vertex keys onto a paste layer, and PADINDEX leaves with
  // them. Three vertices become a count of 2 because the closing one is a repeat.
  auto with_arc = custom_shape_region_properties("|PADINDEX=17|NAME=x", "|PADINDEX=17|NAME=x", arced, kTopPaste, 2,
                                                 placement);
  ASSERT_TRUE(with_arc);
  EXPECT_FALSE(with_arc->contains("PADINDEX")) << *with_arc;
  EXPECT_TRUE(with_arc->starts_with("NAME=x|MAINCONTOURVERTEXCOUNT=2|KIND0=0|")) << *with_arc;
}

TEST(CustomShapeProperties, MirroredArcsExchangeTheirAngles) {
  FootprintPlacement placement;
  placement.mirrored = true;
  const std::string outline = vertex(0, 0) + vertex(10000, 0, true, 5000, 0, 5000, 30, 90) + vertex(0, 0);
  auto text = custom_shape_region_properties("", "", outline, kTop, 1, placement);
  ASSERT_TRUE(text) << text.error().message();
  // Mirrored, 30 becomes 330 and 90 becomes 270; exchanging them gives a start of 270 and an end
  // of 330, which keeps the 60 degree sweep.
  EXPECT_TRUE(text->contains("|SA1=270|EA1=330|")) << *text;
}

TEST(CustomShapeProperties, APointOutsideTheBoardRangeFails) {
  FootprintPlacement placement;
  // Relative to this origin, x = 2147483647 would become 4294967294, which no int32 can hold. The
  // very first vertex therefore fails and no text is returned.
  placement.origin_x = -2147483647;
  const std::string outline = vertex(2147483647, 0) + vertex(0, 0) + vertex(0, 1) + vertex(2147483647, 0);
  EXPECT_FALSE(custom_shape_region_properties("", "", outline, kTop, 1, placement));
}

}  // namespace
}  // namespace norvex::pcb::extraction
