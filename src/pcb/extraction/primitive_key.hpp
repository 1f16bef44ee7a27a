#pragma once

#include <cstdint>
#include <functional>

namespace norvex::pcb::extraction {

// A board primitive as other records name it: its object id and its index among the board's
// primitives of that kind.
struct PrimitiveKey {
  std::uint8_t object_id = 0;
  std::uint64_t index = 0;
  bool operator==(const PrimitiveKey&) const = default;
};
struct PrimitiveKeyHash {
  std::size_t operator()(const PrimitiveKey& key) const noexcept {
    return std::hash<std::uint64_t>{}(key.index * 16 + key.object_id);
  }
};

}  // namespace norvex::pcb::extraction
