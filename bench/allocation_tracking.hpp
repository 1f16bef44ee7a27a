#pragma once

#include <cstddef>
#include <cstdint>

namespace norvex::bench {

// Counts the heap allocations made while a scope is open: how many, and the most bytes live at
// once above what was live when the scope opened. Only one scope may be open at a time.
class AllocationScope {
 public:
  AllocationScope();
  ~AllocationScope();
  std::uint64_t allocations() const;
  std::uint64_t peak_bytes() const;
  // The bytes allocated in the scope and not yet released.
  std::uint64_t live_bytes() const;
};

}  // namespace norvex::bench
