#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "sch/sch_error.hpp"

namespace norvex::sch {

// Identities of new records come from a SplitMix64 sequence over a 64-bit state the caller
// owns for one operation; the state is seeded from the clock, the process id and a process-wide
// counter, so two seeds taken in the same process never coincide.

// A new identity state, or Invariant "generate-unique-id" for a clock before 1970.
SchResult<std::uint64_t> next_identity_seed();
// The same from a given time since 1970 (negative for a clock before it) and process id.
SchResult<std::uint64_t> identity_seed_from(std::chrono::nanoseconds since_epoch, std::uint32_t process_id);

// Eight letters A to Z from one step.
std::string next_unique_id(std::uint64_t& state);
// A version-4 GUID text from two steps.
std::string new_guid_text(std::uint64_t& state);

}  // namespace norvex::sch
