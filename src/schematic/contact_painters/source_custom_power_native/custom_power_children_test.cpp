/*
 * Checks how the children of a custom power port are turned into placed copies: alias rules,
 * quarter turns and moves, common bounds and the name's box. Two builders make Line and Polygon
 * records from plain coordinates, and the tests compare results as numbers or as refusal texts.
 * Coordinates are held as whole and fractional parts, with 100000 fractional steps to a whole, so
 * the tests convert with native_int_point where one number is easier to read.
 */
#include "schematic/contact_painters/source_custom_power_native/custom_power_children.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/painters/source_nontext_native/native_painter_test_support.hpp"

namespace norvex::schematic {
namespace {

using painter_testing::render_outcome;
using V = sch::SchRecordVariant;

// Splits each coordinate by 100000, so 150000 is stored as {1, 50000}. C++ division truncates
// toward zero, so a negative value gets two parts that are not positive. A null id leaves the
// UniqueID absent, which the alias test relies on.
sch::SchRecord power_line(NativeIntPoint a, NativeIntPoint b, std::int64_t width_class = 0, const char* id = nullptr) {
  sch::LineRecord line;
  line.graphical.location = {{a.x / 100000, a.x % 100000}, {a.y / 100000, a.y % 100000}};
  line.corner = {{b.x / 100000, b.x % 100000}, {b.y / 100000, b.y % 100000}};
  line.line_width = width_class;
  sch::SchRecord record = sch::SchRecord::make<V::Line>(line);
  if (id != nullptr) record.common_mut().set_unique_id(id);
  return record;
}

// Takes vertices already split into whole and fractional parts, unlike power_line. An empty list
// is allowed and serves the alias and bounds tests.
sch::SchRecord power_polygon(std::vector<NativePoint> vertices, const char* id = nullptr) {
  sch::PolygonRecord polygon;
  polygon.shape.vertices = std::move(vertices);
  polygon.line_width = 1;
  sch::SchRecord record = sch::SchRecord::make<V::Polygon>(polygon);
  if (id != nullptr) record.common_mut().set_unique_id(id);
  return record;
}

// Absent ids count as equal, but only within one record kind: a Line and a Polygon without ids
// pass together, and the second Line without one is refused.
TEST(CustomPowerChildren, AliasesAreShortAsciiAndUniquePerKind) {
  std::vector<sch::SchRecord> children;
  children.push_back(power_line({0, 0}, {1, 0}));
  children.push_back(power_polygon({}));
  EXPECT_EQ(render_outcome(check_custom_power_aliases(7, children)), "");
  children.push_back(power_line({0, 0}, {2, 0}));
  EXPECT_EQ(render_outcome(check_custom_power_aliases(7, children)), "appearance 7 unqualified_native_power_child_group_alias");
  // Each id breaks one rule by itself: the first has 26 letters and 10 digits, 36 bytes against a
  // limit of 35, the second holds an underscore, and the third is a two-byte character outside
  // ASCII.
  for (const char* id : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "A_B", "\xc3\xa9"}) {
    std::vector<sch::SchRecord> one;
    one.push_back(power_line({0, 0}, {1, 0}, 0, id));
    EXPECT_EQ(render_outcome(check_custom_power_aliases(7, one)), "appearance 7 unqualified_native_power_child_group_alias")
        << id;
  }
}

// The turn comes before the move. With k = 1 the corner (100000, 0) becomes (0, 100000), and
// adding (500000, 500000) gives (500000, 600000); moving first would swing the port's location
// round the origin too.
TEST(CustomPowerChildren, CopiesTurnWithThePortAndMoveToIt) {
  sch::SchRecord line = power_line({0, 0}, {100000, 0});
  source_document::NativeBudget budget;
  ASSERT_EQ(render_outcome(place_custom_power_child(0, line, 1, {500000, 500000}, budget)), "");
  const sch::LineRecord& placed = *line.get_if<V::Line>();
  EXPECT_EQ(native_int_point(placed.graphical.location), (NativeIntPoint{500000, 500000}));
  EXPECT_EQ(native_int_point(placed.corner), (NativeIntPoint{500000, 600000}));

  // A half turn gives -150000, which must be stored as {-1, -50000}. The parts are compared
  // directly, because {-2, 50000} would give the same sum.
  sch::SchRecord negative = power_line({0, 0}, {150000, 0});
  ASSERT_EQ(render_outcome(place_custom_power_child(0, negative, 2, {0, 0}, budget)), "");
  EXPECT_EQ(negative.get_if<V::Line>()->corner.x, (sch::SchCoord{-1, -50000}));

  // With k = 3 a point (x, y) becomes (y, -x). The third vertex has x = -100005, so it turns to
  // (0, 100005) and the move along x puts it at (1000000, 100005).
  sch::SchRecord polygon = power_polygon({{{1, 0}, {0, 0}}, {{0, 0}, {2, 0}}, {{-1, -5}, {0, 0}}});
  ASSERT_EQ(render_outcome(place_custom_power_child(0, polygon, 3, {1000000, 0}, budget)), "");
  const auto& vertices = polygon.get_if<V::Polygon>()->shape.vertices;
  ASSERT_EQ(vertices.size(), 3u);
  EXPECT_EQ(native_int_point(vertices[0]), (NativeIntPoint{1000000, -100000}));
  EXPECT_EQ(native_int_point(vertices[1]), (NativeIntPoint{1200000, 0}));
  EXPECT_EQ(native_int_point(vertices[2]), (NativeIntPoint{1000000, 100005}));
  // The two lines placed before with the same budget added nothing; the total is 48 for each of
  // the polygon's three vertices.
  EXPECT_EQ(budget.total(), 3u * 48u);

  sch::SchRecord other = sch::SchRecord::make<V::Arc>(sch::ArcRecord{});
  EXPECT_EQ(render_outcome(place_custom_power_child(0, other, 0, {}, budget)), "source custom replica type differs");
  // Starting 10 below the ceiling leaves no room for the 144 that this polygon costs, so the limit
  // is reported.
  source_document::NativeBudget full(source_document::kNativeBudgetCeiling - 10);
  EXPECT_EQ(render_outcome(place_custom_power_child(0, polygon, 0, {}, full)), "limit native_document_allocation_limit");
}

// A lone vertex measures 0 by 0 despite the polygon's width class of 1. The line of class 3 adds
// 1000000 in both directions: its 100000 by 0 extent becomes 1100000 by 1000000, which already
// covers the vertex. A polygon without vertices leaves the bounds at their empty value, which is
// refused.
TEST(CustomPowerChildren, BoundsWidenByThePenAndTheNameSitsBeside) {
  std::vector<sch::SchRecord> placed;
  placed.push_back(power_polygon({{{1, 0}, {1, 0}}}));
  EXPECT_EQ(*custom_power_bounds(0, placed), (NativeSize{0, 0}));
  placed.push_back(power_line({0, 0}, {100000, 0}, 3));
  EXPECT_EQ(*custom_power_bounds(0, placed), (NativeSize{1100000, 1000000}));
  std::vector<sch::SchRecord> empty;
  empty.push_back(power_polygon({}));
  EXPECT_EQ(render_outcome(custom_power_bounds(5, empty)), "appearance 5 unqualified_native_power_sentinel_bounds");

  // Sideways, the box starts 200000 past the offset and is the text width plus 200000 long:
  // 1200000 to 1900000. Upright, it starts at the offset itself and is centred on the port.
  // Halving truncates, so the odd width 500001 still gives 250000 on either side.
  EXPECT_EQ(custom_power_name_box({0, 0}, 0, 1000000, 500000, 300000), (NativeRect{1200000, -150000, 1900000, 150000}));
  EXPECT_EQ(custom_power_name_box({0, 0}, 2, 1000000, 500000, 300000), (NativeRect{-1900000, -150000, -1200000, 150000}));
  EXPECT_EQ(custom_power_name_box({0, 0}, 1, 1000000, 500000, 300000), (NativeRect{-250000, 1000000, 250000, 1300000}));
  EXPECT_EQ(custom_power_name_box({0, 0}, 3, 1000000, 500001, 300000), (NativeRect{-250000, -1300000, 250000, -1000000}));
}

}  // namespace
}  // namespace norvex::schematic
