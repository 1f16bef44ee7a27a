#pragma once

// Test helper: holds the wall clock at one instant for the lifetime of the object (and in every
// process forked meanwhile), then lets it run again.

#include <cstdint>

#include "platform/process.hpp"

namespace norvex::platform::testing {

class HeldWallClock {
 public:
  explicit HeldWallClock(std::uint64_t nanoseconds) { hold_wall_clock(nanoseconds); }
  HeldWallClock(const HeldWallClock&) = delete;
  HeldWallClock& operator=(const HeldWallClock&) = delete;
  ~HeldWallClock() { hold_wall_clock(std::nullopt); }
};

}  // namespace norvex::platform::testing
