/*
 * Sorts an item into class 0, 1 or 2 by its variant, with the transparent flag choosing between 1
 * and 2 for polygons, ellipses and rectangles.
 */
#include "schematic/source/native_fields/draw_order_class.hpp"

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"

namespace norvex::schematic {
namespace {

int transparent_shape_class(bool transparent) { return transparent ? 2 : 1; }

}  // namespace

int draw_order_class(std::span<const sch::SchRecord> items, std::size_t position) {
  using V = sch::SchRecordVariant;
  // Must precede the indexing, since a span does not promise a bounds check.
  if (position >= items.size()) return 0;
  const sch::SchRecord& item = items[position];
  switch (item.variant()) {
    case V::Bezier:
    case V::RoundRectangle:
    case V::Bus:
    case V::Wire:
    case V::TextFrame:
    case V::Image:
      return 1;
    case V::Polygon:
      // The case label guarantees the variant, so the pointer from get_if is not tested.
      return transparent_shape_class(item.get_if<V::Polygon>()->transparent);
    case V::Ellipse:
      return transparent_shape_class(item.get_if<V::Ellipse>()->transparent);
    case V::Rectangle:
      return transparent_shape_class(item.get_if<V::Rectangle>()->transparent);
    case V::CompileMask:
    case V::Blanket:
      return 2;
    // A kind without a case of its own, such as an arc or a line, falls into class 0.
    default:
      return 0;
  }
}

}  // namespace norvex::schematic
