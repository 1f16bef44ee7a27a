/*
 * Works out the point where a sheet entry sits on the edge of its symbol, in 128-bit composed
 * units, then splits each coordinate back into whole part and fraction. Every candidate coordinate
 * passes through `normalise_composed` before the side picks two of them.
 */
#include "design/internal/local_scalar/compiler_parts/sheet_entry_point.hpp"

#include <limits>

#include "design/internal/netlist/netlist_contract.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {
namespace {

// Widened before the multiplication, so that a large 64-bit whole part cannot overflow.
__int128 composed(std::int64_t whole, std::int64_t fraction) {
  return static_cast<__int128>(whole) * 100000 + fraction;
}

}  // namespace

DesignResult<NormalisedCoordinate> normalise_composed(__int128 composed) {
  __int128 whole = composed / 100000;
  // Division truncates towards zero, so a negative value with a remainder steps down once: -1
  // becomes whole -1 and fraction 99999, while -100000 stays at whole -1 and fraction 0.
  if (composed % 100000 != 0 && composed < 0) --whole;
  if (whole > std::numeric_limits<std::int64_t>::max() || whole < std::numeric_limits<std::int64_t>::min()) {
    return std::unexpected(arithmetic_overflow("connectivity", "composed_coordinate", "i128_to_i64"));
  }
  return NormalisedCoordinate{static_cast<std::int64_t>(whole), static_cast<std::int64_t>(composed - whole * 100000)};
}

DesignResult<netlist::ConnectivityPoint> sheet_entry_connection_point(const netlist::ConnectivityPoint& location,
                                                                      const SheetEntryPlacement& placement) {
  const __int128 sx = netlist::composed_x(location);
  const __int128 sy = netlist::composed_y(location);
  // A distance of 3 with a fraction of 5000 gives 3000000 + 50000, which is 30.5 whole units.
  const __int128 offset =
      static_cast<__int128>(placement.distance_from_top) * 1000000 +
      (placement.distance_from_top_frac != 0 ? static_cast<__int128>(placement.distance_from_top_frac) * 10
                                             : static_cast<__int128>(placement.distance_from_top_frac1));
  // Every coordinate is normalised before the side is looked at, so that one out of range fails
  // whichever side is asked for.
  const __int128 values[6] = {sx,
                              sy,
                              sx + offset,
                              sy - offset,
                              sx + composed(placement.x_size, placement.x_size_frac),
                              sy - composed(placement.y_size, placement.y_size_frac)};
  NormalisedCoordinate n[6];
  for (int k = 0; k < 6; ++k) {
    auto value = normalise_composed(values[k]);
    if (!value) return platform::forward_error(value);
    n[k] = *value;
  }
  auto point = [](const NormalisedCoordinate& x, const NormalisedCoordinate& y) {
    return netlist::ConnectivityPoint{x.whole, y.whole, x.fraction, y.fraction};
  };
  // For a symbol at (100, 200) with x size 50 and distance 3, the right side gives (150, 170) and
  // the top gives (130, 200).
  switch (placement.side) {
    case 0:
      return point(n[0], n[3]);
    case 1:
      return point(n[4], n[3]);
    case 2:
      return point(n[2], n[1]);
    case 3:
      return point(n[2], n[5]);
    default:
      return std::unexpected(netlist::netlist_contract_error("unknown sheet-entry side"));
  }
}

}  // namespace norvex::design::internal::local_scalar::compiler_parts
