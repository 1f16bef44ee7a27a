#pragma once

#include <cstdint>

#include "design/errors.hpp"
#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// Where a sheet entry meets wires: on its side of the sheet symbol (whose location is its top
// left corner, y growing upwards), at its distance from the top edge (left and right sides) or
// from the left edge (top and bottom sides).
struct SheetEntryPlacement {
  std::int64_t x_size = 0;
  std::int64_t x_size_frac = 0;
  std::int64_t y_size = 0;
  std::int64_t y_size_frac = 0;
  std::int64_t side = 0;                     // 0 left, 1 right, 2 top, 3 bottom
  std::int64_t distance_from_top = 0;        // in steps of 10 whole units
  std::int64_t distance_from_top_frac = 0;   // in 1/10000 of a whole unit; used when not 0
  std::int64_t distance_from_top_frac1 = 0;  // in fraction units; used when the one above is 0
};

// A composed coordinate (whole × 100000 + fraction) as a whole part and a fraction of 0 to
// 99999, or ArithmeticOverflow {"connectivity", "composed_coordinate", "i128_to_i64"} when the
// whole part leaves the signed 64-bit range.
struct NormalisedCoordinate {
  std::int64_t whole = 0;
  std::int64_t fraction = 0;
};
DesignResult<NormalisedCoordinate> normalise_composed(__int128 composed);

// The connection point, normalised (fractions 0 to 99999), or ArithmeticOverflow when a whole
// part leaves the signed 64-bit range, or Contract for a side other than 0 to 3.
DesignResult<netlist::ConnectivityPoint> sheet_entry_connection_point(const netlist::ConnectivityPoint& location,
                                                                      const SheetEntryPlacement& placement);

}  // namespace norvex::design::internal::local_scalar::compiler_parts
