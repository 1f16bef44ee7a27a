/*
 * Checks the class of a mixed list of records, item by item, and of positions outside the list.
 */
#include "schematic/source/native_fields/draw_order_class.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "sch/primitives/wire_records.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;

TEST(DrawOrderClass, KindsAndTransparencyGiveTheClass) {
  sch::RectangleRecord clear_rectangle;
  clear_rectangle.transparent = true;
  sch::PolygonRecord clear_polygon;
  clear_polygon.transparent = true;
  // Left at its defaults, as is the second rectangle below; the expected class 1 for both relies
  // on transparent being false by default.
  sch::EllipseRecord solid_ellipse;
  std::vector<sch::SchRecord> items;
  items.push_back(sch::SchRecord::make<V::Rectangle>(clear_rectangle));
  items.push_back(sch::SchRecord::make<V::Rectangle>(sch::RectangleRecord{}));
  items.push_back(sch::SchRecord::make<V::Arc>(sch::ArcRecord{}));
  items.push_back(sch::SchRecord::make<V::Line>(sch::LineRecord{}));
  items.push_back(sch::SchRecord::make<V::Polygon>(clear_polygon));
  items.push_back(sch::SchRecord::make<V::Ellipse>(solid_ellipse));
  items.push_back(sch::SchRecord::make<V::Wire>(sch::WireData{}));
  items.push_back(sch::SchRecord::make<V::Bezier>(sch::BezierRecord{}));
  // One entry per item in the order pushed above, so adding or moving an item means editing both
  // lists. Arc and line give the two zeros.
  const int expected[] = {2, 1, 0, 0, 2, 1, 1, 1};
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(draw_order_class(items, i), expected[i]) << i;
  // The first position past the end and an empty list both reach the bounds check.
  EXPECT_EQ(draw_order_class(items, items.size()), 0);
  EXPECT_EQ(draw_order_class({}, 0), 0);
}

}  // namespace
}  // namespace norvex::schematic
