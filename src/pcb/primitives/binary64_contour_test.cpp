/*
 * Checks slicing and the two point iterators on small hand-built payloads. Points are compared
 * without a tolerance, so even a change in the order of the arithmetic can show up here.
 */
#include "pcb/primitives/binary64_contour.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "core/bytes.hpp"

namespace norvex::pcb::primitives {
namespace {

std::string vertex(double x, double y) {
  std::string out;
  core::append_le<double>(out, x);
  core::append_le<double>(out, y);
  return out;
}

// The flag and the arc bytes stay zero; only the position at 1 and 5 is set.
std::string extended(std::int32_t x, std::int32_t y) {
  std::string out(37, '\0');
  core::store_le<std::int32_t>(out.data() + 1, x);
  core::store_le<std::int32_t>(out.data() + 5, y);
  return out;
}

TEST(Binary64Contour, SlicesDeclaredVerticesOrSaysHowManyAreThere) {
  const PcbErrorContext context = error_context_for_stream("read", "Regions6", "Regions6/Data");
  // No vertices are asked for, so a start beyond the payload still succeeds and comes back as the
  // end.
  auto empty = slice_contour_vertices("", 4, 0, 100, "f", context);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->end, 4u);
  EXPECT_TRUE(empty->vertices.empty());
  // 40 bytes hold two vertices and 8 bytes over. The error offset is 100 + 4 = 104.
  const std::string payload = std::string(4, '\0') + std::string(40, 'v');
  auto short_list = slice_contour_vertices(payload, 4, 3, 100, "region_outline_vertices", context);
  ASSERT_FALSE(short_list);
  EXPECT_EQ(short_list.error().message(),
            "truncated record: PCB contour declares 3 vertices, only 2 complete vertices remain "
            "[stream=Regions6/Data, offset=104]");
  EXPECT_EQ(short_list.error().context().field, "region_outline_vertices");
  // Eight more bytes complete the third vertex: 4 + 3 * 16 = 52.
  auto whole = slice_contour_vertices(payload + "12345678", 4, 3, 100, "f", context);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->end, 52u);
  auto beyond = slice_contour_vertices("ab", 10, 1, 0, "f", context);
  EXPECT_EQ(beyond.error().detail().message, "PCB contour declares 1 vertices, only 0 complete vertices remain");
}

TEST(Binary64Contour, PointsInMilsMovedByThePlacement) {
  // Two whole vertices and 7 bytes that must not count as a third.
  const std::string span = vertex(10, 0) + vertex(-30000, 20000) + "partial";
  struct Case {
    std::optional<FootprintPlacement> placement;
    ContourPoint first;
  };
  // The vertex (10, 0) lies 0.001 mil from the origin on x. The rotation is undone, so -90 moves
  // it to +y, while 450 acts as 90 and moves it to -y. The mirror case negates y, and the last
  // case subtracts the placement's x of 10.
  const Case cases[] = {
      {std::nullopt, {0.001, 0}},
      {FootprintPlacement{0, 0, -90, false}, {0, 0.001}},
      {FootprintPlacement{0, 0, 450, false}, {0, -0.001}},
      {FootprintPlacement{0, 0, 0, true}, {0.001, -0.0}},
      {FootprintPlacement{10, 0, 0, false}, {0, 0}},
  };
  for (const Case& c : cases) {
    FootprintContourPoints iter{span, c.placement};
    auto first = next_footprint_contour_point(iter);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, c.first.x);
    EXPECT_EQ(first->y, c.first.y);
    EXPECT_TRUE(next_footprint_contour_point(iter));
    EXPECT_FALSE(next_footprint_contour_point(iter));  // the partial vertex is ignored
  }
}

TEST(Binary64Contour, ExtendedVertexPointsAndAPlacementThatGivesNoNumber) {
  ExtendedVertexPoints short_span{std::string_view(extended(1, 2)).substr(0, 36), std::nullopt};
  EXPECT_EQ(*next_extended_vertex_point(short_span), std::nullopt);
  // A placement rotated by 90 maps (x, y) to (y, -x): (20000, -5) becomes (-5, -20000), which is
  // -0.0005 and -2 mils.
  const std::string span = extended(10, 0) + extended(20000, -5);
  ExtendedVertexPoints iter{span, FootprintPlacement{0, 0, 90, false}};
  auto first = next_extended_vertex_point(iter);
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->x, 0);
  EXPECT_EQ((*first)->y, -0.001);
  auto second = next_extended_vertex_point(iter);
  ASSERT_TRUE(second && *second);
  EXPECT_EQ((*second)->x, -0.0005);
  EXPECT_EQ((*second)->y, -2);
  EXPECT_EQ(*next_extended_vertex_point(iter), std::nullopt);

  // A rotation that is not a number gives points that are not numbers: the walk ends with an
  // error instead of stopping the program.
  ExtendedVertexPoints hostile{span, FootprintPlacement{0, 0, std::nan(""), false}};
  auto refused = next_extended_vertex_point(hostile);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "invalid value: footprint coordinate cannot be converted to an integer");
  EXPECT_EQ(refused.error().context().field, "x");
}

}  // namespace
}  // namespace norvex::pcb::primitives
