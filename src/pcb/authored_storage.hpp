#pragma once

#include <cstdint>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb {

// Storage checks of primitives written from a description rather than copied from a source
// record: lengths are whole internal units (1/10000 mil) in 32-bit fields.

// A length in mils as internal units, rounded half to even; fails for NaN, infinite or
// negative input and for results above the u32 range.
PcbResult<std::uint32_t> pcb_length_from_mils(double mils);

}  // namespace norvex::pcb
