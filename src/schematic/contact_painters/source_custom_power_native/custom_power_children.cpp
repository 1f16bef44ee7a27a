/*
 * Turns and shifts the lines and polygons of a custom power port in native integer coordinates,
 * and measures the result. place_custom_power_child rewrites a child in place and refuses it when
 * the stored form cannot hold the exact integers. custom_power_bounds reads the coordinates left
 * in the records, so children must be placed before they are measured. Coordinate sums wrap at 32
 * bits instead of overflowing.
 */
#include "schematic/contact_painters/source_custom_power_native/custom_power_children.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;

// Accepts up to 35 ASCII bytes without an underscore; an empty id passes. The cast matters where
// char is signed, since bytes from 0x80 up would otherwise be negative and slip through.
bool alias_qualifies(std::string_view id) {
  if (id.size() > 35) return false;
  for (const char c : id) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '_') return false;
  }
  return true;
}

// Whole and fraction of a native value, both truncating toward zero.
sch::SchCoord split_native(std::int32_t value) {
  // For -250001 the whole is -2 and the fraction -50001, so both parts carry the sign of the
  // value.
  const std::int64_t whole = value / 100000;
  return sch::SchCoord{whole, value - whole * 100000};
}
sch::SchPoint split_native_point(NativeIntPoint point) { return {split_native(point.x), split_native(point.y)}; }

// Minimums start at the top of the range and maximums at the bottom, so the first point replaces
// all four. The unchanged value doubles as the mark for a box without points.
constexpr NativeRect kEmptyNativeRect{2147483647, 2147483647, -2147483647, -2147483647};

bool rect_is_empty(const NativeRect& r) { return r == kEmptyNativeRect; }

// Wrapping can leave x0 above x1 near the ends of the range, which is why custom_power_bounds
// looks at both corners.
NativeRect widened(NativeRect r, std::int64_t by) {
  return {wrapping_sub_i32(r.x0, by), wrapping_sub_i32(r.y0, by), wrapping_add_i32(r.x1, by), wrapping_add_i32(r.y1, by)};
}

NativeRect box_of_points(std::span<const NativeIntPoint> points) {
  NativeRect box = kEmptyNativeRect;
  for (const NativeIntPoint& p : points) {
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x);
    box.y1 = std::max(box.y1, p.y);
  }
  return box;
}

// Each end is written as soon as it passes the field check, so when Corner is refused, Location
// has already been moved.
SourceRenderResult<void> place_line(std::uint64_t port_slot, sch::LineRecord& line, std::int64_t k, NativeIntPoint to) {
  struct Target {
    std::string_view prefix;
    sch::SchPoint* point;
  };
  for (const Target target : {Target{"Location", &line.graphical.location}, Target{"Corner", &line.corner}}) {
    const sch::SchPoint placed = split_native_point(place_power_point(native_int_point(*target.point), k, to));
    if (!sch::check_point_fields(target.prefix, placed)) {
      return refuse_appearance(port_slot, "unqualified_native_power_Line_setter");
    }
    *target.point = placed;
  }
  return {};
}

SourceRenderResult<void> place_polygon(std::uint64_t port_slot, sch::PolygonRecord& polygon, std::int64_t k,
                                       NativeIntPoint to, source_document::NativeBudget& budget) {
  const std::uint64_t n = polygon.shape.vertices.size();
  // Both charges are made before the vectors are reserved, so a polygon over budget is stopped
  // before it allocates.
  for (const std::uint64_t weight : {std::uint64_t{16}, std::uint64_t{32}}) {
    if (!budget.charge(n, weight)) {
      return std::unexpected(SourceRenderError{SourceRenderError::Limit{source_document::kAllocationLimit}});
    }
  }
  std::vector<NativeIntPoint> placed;
  std::vector<std::pair<double, double>> mils;
  core::reserve_bounded(placed, n);
  core::reserve_bounded(mils, n);
  for (const NativePoint& vertex : polygon.shape.vertices) {
    const NativeIntPoint p = place_power_point(native_int_point(vertex), k, to);
    // The setter takes mils as doubles, so each coordinate is first proved to survive the trip.
    // For 1234567 the value is 123.4567, whole is 12 and fraction 34567, which must combine to
    // 1234567 again.
    const std::pair<double, double> mil{p.x / 10000.0, p.y / 10000.0};
    for (const auto& [value, native] : {std::pair{mil.first, p.x}, std::pair{mil.second, p.y}}) {
      const double whole = std::trunc(value / 10);
      const double fraction = std::nearbyint((value - whole * 10) * 10000);
      if (native_coordinate(static_cast<std::int64_t>(whole), static_cast<std::int64_t>(fraction)) != native) {
        return refuse_appearance(port_slot, "unqualified_native_power_Polygon_integer_roundtrip");
      }
    }
    placed.push_back(p);
    mils.push_back(mil);
  }
  if (!sch::set_vertices_from_mils(polygon.shape, mils)) {
    return refuse_appearance(port_slot, "unqualified_native_power_Polygon_setter");
  }
  if (polygon.shape.vertices.size() != placed.size()) return refuse_invalid_source("custom Polygon setter witness differs");
  // Reads the vertices back after the setter and compares them with the integers that were meant,
  // so a change made while storing them cannot go unnoticed.
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (native_int_point(polygon.shape.vertices[i]) != placed[i]) {
      return refuse_invalid_source("custom Polygon setter witness differs");
    }
  }
  return {};
}

}  // namespace

// Compares each child with those before it. The same record number with the same id is refused,
// and a missing id counts as empty, so two lines without ids collide.
SourceRenderResult<void> check_custom_power_aliases(std::uint64_t port_slot, std::span<const sch::SchRecord> children) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    const sch::OptionalText& id = children[i].common().unique_id;
    if (id && !alias_qualifies(*id)) {
      return refuse_appearance(port_slot, "unqualified_native_power_child_group_alias");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (children[j].record_number() == children[i].record_number() && children[j].common().unique_id.value_or("") ==
                                                                            id.value_or("")) {
        return refuse_appearance(port_slot, "unqualified_native_power_child_group_alias");
      }
    }
  }
  return {};
}

// Makes k quarter turns about the origin, then shifts by to. The point (10, 3) becomes (-3, 10)
// for 1, (-10, -3) for 2 and (3, -10) for 3. Only the low two bits of k count, so -1 acts as 3.
NativeIntPoint place_power_point(NativeIntPoint p, std::int64_t k, NativeIntPoint to) {
  NativeIntPoint turned = p;
  switch (k & 3) {
    case 1:
      turned = {wrapping_sub_i32(0, p.y), p.x};
      break;
    case 2:
      turned = {wrapping_sub_i32(0, p.x), wrapping_sub_i32(0, p.y)};
      break;
    case 3:
      turned = {p.y, wrapping_sub_i32(0, p.x)};
      break;
    default:
      break;
  }
  return {wrapping_add_i32(turned.x, to.x), wrapping_add_i32(turned.y, to.y)};
}

SourceRenderResult<void> place_custom_power_child(std::uint64_t port_slot, sch::SchRecord& child, std::int64_t k,
                                                  NativeIntPoint location, source_document::NativeBudget& budget) {
  if (child.variant() == V::Line) return place_line(port_slot, *child.get_if<V::Line>(), k, location);
  if (child.variant() == V::Polygon) return place_polygon(port_slot, *child.get_if<V::Polygon>(), k, location, budget);
  return refuse_invalid_source("custom replica type differs");
}

SourceRenderResult<NativeSize> custom_power_bounds(std::uint64_t port_slot, std::span<const sch::SchRecord> placed) {
  NativeRect total = kEmptyNativeRect;
  for (const sch::SchRecord& child : placed) {
    NativeRect box;
    if (const sch::PolygonRecord* polygon = child.get_if<V::Polygon>()) {
      std::vector<NativeIntPoint> points;
      if (!platform::try_reserve(points, polygon->shape.vertices.size())) {
        return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
      }
      for (const NativePoint& v : polygon->shape.vertices) points.push_back(native_int_point(v));
      box = box_of_points(points);
      // Zero points must not be widened: that would change the empty mark and defeat the skip
      // below. A single vertex is not widened either.
      if (points.size() > 1) box = widened(box, wire_pen_width(polygon->line_width));
    } else if (const sch::LineRecord* line = child.get_if<V::Line>()) {
      const NativeIntPoint ends[] = {native_int_point(line->graphical.location), native_int_point(line->corner)};
      box = widened(box_of_points(ends), wire_pen_width(line->line_width));
    } else {
      return refuse_invalid_source("custom bounds family differs");
    }
    if (rect_is_empty(box)) continue;
    // Uses both corners for minimum and maximum, so a box turned inside out by wrapping still
    // counts in full.
    total.x0 = std::min({total.x0, box.x0, box.x1});
    total.y0 = std::min({total.y0, box.y0, box.y1});
    total.x1 = std::max({total.x1, box.x0, box.x1});
    total.y1 = std::max({total.y1, box.y0, box.y1});
  }
  // Reached with no children, or with nothing but polygons that have no vertices.
  if (rect_is_empty(total)) return refuse_appearance(port_slot, "unqualified_native_power_sentinel_bounds");
  return NativeSize{wrapping_sub_i32(total.x1, total.x0), wrapping_sub_i32(total.y1, total.y0)};
}

// Cases 0 and 2 put the box beside the port with 200000 spare at each end of the text; the others
// put it above or below without that space. At the origin with offset 300000, width 500000 and
// height 100000, case 0 gives x from 500000 to 1200000 and y from -50000 to 50000.
NativeRect custom_power_name_box(NativeIntPoint location, std::int64_t k, std::int32_t offset, std::int32_t width,
                                 std::int32_t height) {
  // Sums are formed in 64 bits and wrapped once at the end, so no intermediate step overflows.
  const std::int64_t x = location.x, y = location.y, c = offset, w = width, v = height;
  switch (k & 3) {
    case 0:
      return {wrap_i32(x + c + 200000), wrap_i32(y - v / 2), wrap_i32(x + c + w + 400000), wrap_i32(y + v / 2)};
    case 1:
      return {wrap_i32(x - w / 2), wrap_i32(y + c), wrap_i32(x + w / 2), wrap_i32(y + c + v)};
    case 2:
      return {wrap_i32(x - c - w - 400000), wrap_i32(y - v / 2), wrap_i32(x - c - 200000), wrap_i32(y + v / 2)};
    default:
      return {wrap_i32(x - w / 2), wrap_i32(y - c - v), wrap_i32(x + w / 2), wrap_i32(y - c)};
  }
}

}  // namespace norvex::schematic
