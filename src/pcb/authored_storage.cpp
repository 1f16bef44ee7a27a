/*
 * Converts a length in mils to whole internal units, checking the input before scaling and the
 * rounded result before the narrowing cast.
 */
#include "pcb/authored_storage.hpp"

#include <cmath>

namespace norvex::pcb {

PcbResult<std::uint32_t> pcb_length_from_mils(double mils) {
  if (!std::isfinite(mils) || mils < 0) {
    return std::unexpected(
        make_pcb_error(PcbErrorKind::InvalidValue, {}, "PCB length in mils must be finite and non-negative"));
  }
  // The default rounding mode rounds halves to the even neighbour.
  const double units = std::nearbyint(mils * 10000.0);
  // A finite input such as 1e305 can still overflow to infinity when scaled.
  if (!std::isfinite(units) || units > 4294967295.0) {
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, {},
                                          "PCB length in mils exceeds the unsigned 32-bit storage range"));
  }
  return static_cast<std::uint32_t>(units);
}

}  // namespace norvex::pcb
