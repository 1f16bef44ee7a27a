/*
 * Answers where drawn lines, points and ports meet on a sheet. The point-to-line test is the base:
 * the line-to-line test applies it to end vertices, and classification applies it to an item's
 * contact points. Port points are computed apart from these, by composing coordinates to 128 bits,
 * adding the width and splitting the sum again. The functions keep no state between calls.
 */
#include "design/internal/local_aggregate/geometry/geometry.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/connectivity/index.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_entry_point.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Vertical or horizontal as stored: both ends share the whole part and the fraction of an axis.
bool axis_parallel(const ConnectivityPoint& v, const ConnectivityPoint& w) {
  return (v.x == w.x && v.x_frac == w.x_frac) || (v.y == w.y && v.y_frac == w.y_frac);
}

}  // namespace

bool point_touches_polyline(const ConnectivityPoint& point, std::span<const ConnectivityPoint> line,
                            std::int64_t tolerance) {
  // The bound is i + 1 < size() because size() - 1 would wrap around for an empty line.
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const ConnectivityPoint& v = line[i];
    const ConnectivityPoint& w = line[i + 1];
    // With a negative tolerance this box test is skipped, and a point exactly on a vertex is found
    // by the segment test below, since a vertex ends a segment.
    if (tolerance >= 0 &&
        (netlist::within_tolerance(point, v, tolerance) || netlist::within_tolerance(point, w, tolerance))) {
      return true;
    }
    // Away from the vertices an axis-parallel segment is touched only by a point exactly on it.
    if (connectivity::point_on_segment(point, v, w, axis_parallel(v, w) ? 0 : tolerance)) return true;
  }
  return false;
}

bool polylines_touch(std::span<const ConnectivityPoint> first, std::span<const ConnectivityPoint> second,
                     std::int64_t tolerance) {
  // front() and back() need a vertex. A line of one vertex goes on: nothing can touch it, but its
  // vertex can touch the other line.
  if (first.empty() || second.empty()) return false;
  return point_touches_polyline(first.front(), second, tolerance) ||
         point_touches_polyline(first.back(), second, tolerance) ||
         point_touches_polyline(second.front(), first, tolerance) ||
         point_touches_polyline(second.back(), first, tolerance);
}

AggregateClass classify_aggregate_item(std::string_view text, bool harness_marker,
                                       std::span<const ConnectivityPoint> contact_points,
                                       std::span<const AggregateLine> harness_lines,
                                       std::span<const ConnectivityPoint> connector_points, std::int64_t tolerance) {
  // The order of the tests is the precedence, so a name with ".." is a bus even when the marker is
  // set or a contact lies on a harness.
  if (text.find("..") != std::string_view::npos) return AggregateClass::Bus;
  if (harness_marker) return AggregateClass::Harness;
  // Calling first(2) on a span of fewer points is undefined, hence the minimum.
  const auto contacts = contact_points.first(std::min<std::size_t>(contact_points.size(), 2));
  for (const ConnectivityPoint& contact : contacts) {
    for (const AggregateLine& line : harness_lines) {
      if (point_touches_polyline(contact, line.points, tolerance)) return AggregateClass::Harness;
    }
  }
  // Harness lines were already tested for exact incidence; a negative tolerance rules out only the
  // connector points.
  if (tolerance < 0) return AggregateClass::Scalar;
  for (const ConnectivityPoint& contact : contacts) {
    for (const ConnectivityPoint& connector : connector_points) {
      if (netlist::within_tolerance(contact, connector, tolerance)) return AggregateClass::Harness;
    }
  }
  return AggregateClass::Scalar;
}

DesignResult<std::vector<ConnectivityPoint>> port_connection_points(const ConnectivityPoint& location,
                                                                    std::int64_t width, std::int64_t width_frac,
                                                                    std::uint64_t style_code) {
  std::vector<ConnectivityPoint> points;
  if (auto room = reserve_items(points, 2, "connectivity", "port_points"); !room) {
    return platform::forward_error(room);
  }
  // Brings a composed pair back to whole and fraction, carrying where needed: -1 becomes whole -1
  // with fraction 99999.
  const auto point_at = [](__int128 x, __int128 y) -> DesignResult<ConnectivityPoint> {
    auto nx = local_scalar::compiler_parts::normalise_composed(x);
    if (!nx) return platform::forward_error(nx);
    auto ny = local_scalar::compiler_parts::normalise_composed(y);
    if (!ny) return platform::forward_error(ny);
    return ConnectivityPoint{nx->whole, ny->whole, nx->fraction, ny->fraction};
  };
  const __int128 x = netlist::composed_x(location);
  const __int128 y = netlist::composed_y(location);
  auto first = point_at(x, y);
  if (!first) return platform::forward_error(first);
  points.push_back(*first);
  // The sign is judged on the composed width, so whole -1 with fraction 50000 is -50000 and adds
  // no second point.
  const __int128 extent = static_cast<__int128>(width) * 100000 + width_frac;
  if (extent <= 0) return points;
  // From x = -1 with an extent of 300000 the sum is 299999, that is whole 2, fraction 99999. If it
  // leaves the 64-bit range the call fails and the first point is not returned.
  auto second = style_code < 4 ? point_at(x + extent, y) : point_at(x, y + extent);
  if (!second) return platform::forward_error(second);
  points.push_back(*second);
  return points;
}

}  // namespace norvex::design::internal::local_aggregate
