#pragma once

#include <cstdint>

#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::connectivity::testing {

// A sheet point for tests: whole units, then fractions.
inline netlist::ConnectivityPoint at(std::int64_t x, std::int64_t y, std::int64_t x_frac = 0,
                                     std::int64_t y_frac = 0) {
  return {x, y, x_frac, y_frac};
}

}  // namespace norvex::design::internal::connectivity::testing
