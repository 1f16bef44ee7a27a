#pragma once

#include <cstdint>
#include <span>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb {

// A source of random bytes: fills the buffer, or says it could not.
using RandomSource = bool (*)(std::span<std::uint8_t> out);

// Fills 16 bytes for a new primitive's identity from the operating system's random source;
// MissingEntropy when the source fails (the buffer is then not to be used).
PcbStatus random_identity_bytes(std::span<std::uint8_t, 16> out);
PcbStatus random_identity_bytes(std::span<std::uint8_t, 16> out, RandomSource source);

}  // namespace norvex::pcb
