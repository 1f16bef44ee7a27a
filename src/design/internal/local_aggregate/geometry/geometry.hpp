#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::local_aggregate {

using netlist::ConnectivityPoint;

// The geometric questions of buses and harnesses on one sheet. Coordinates are composed
// exactly (whole × 100000 + fraction); a tolerance is a count of fraction units, chosen per
// sheet (0, or 20000 on sheets of unit class 1, 3, 5 and 7).

// A wire, bus or signal harness as drawn: its vertices in order (possibly none) and the
// identity of its record, absent when the record has none or an empty one.
struct AggregateLine {
  std::vector<ConnectivityPoint> points;
  std::optional<std::string> uid;
};

// Whether the point touches the line: within the tolerance of a vertex on both axes, exactly on
// a horizontal or vertical segment, or within the tolerance of a slanted one. A line of fewer
// than two vertices touches nothing; a negative tolerance asks for exact incidence.
bool point_touches_polyline(const ConnectivityPoint& point, std::span<const ConnectivityPoint> line,
                            std::int64_t tolerance);

// Whether an end vertex of either line touches the other line; lines that only cross do not.
bool polylines_touch(std::span<const ConnectivityPoint> first, std::span<const ConnectivityPoint> second,
                     std::int64_t tolerance);

// What a named connection item carries: a scalar net, a bus or a harness.
enum class AggregateClass : std::uint8_t { Scalar = 0, Bus = 1, Harness = 2 };

// A name holding ".." anywhere is a bus; an item with a harness type of its own or inferred (the
// marker) is a harness, and so is one whose first or second contact point touches a harness
// line or, with a tolerance of 0 or more, lies within it of a harness connector's point.
AggregateClass classify_aggregate_item(std::string_view text, bool harness_marker,
                                       std::span<const ConnectivityPoint> contact_points,
                                       std::span<const AggregateLine> harness_lines,
                                       std::span<const ConnectivityPoint> connector_points, std::int64_t tolerance);

// The points where a port connects: its location, and when its width (whole × 100000 +
// fraction) is positive a second point that far toward greater x (style codes below 4) or
// greater y; both with fractions of 0 to 99999. AllocationFailed {"connectivity", "port_points",
// 2}; ArithmeticOverflow {"connectivity", "composed_coordinate", "i128_to_i64"}.
DesignResult<std::vector<ConnectivityPoint>> port_connection_points(const ConnectivityPoint& location,
                                                                    std::int64_t width, std::int64_t width_frac,
                                                                    std::uint64_t style_code);

}  // namespace norvex::design::internal::local_aggregate
