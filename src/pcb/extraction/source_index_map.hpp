#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "pcb/extraction/primitive_key.hpp"
#include "pcb/records/primitive_frames.hpp"

namespace norvex::pcb::extraction {

// Where each board primitive written into one footprint landed: (object id, board index) to
// the output index, unless the primitive was written at two different positions.
class SourceIndexMap {
 public:
  struct Entry {
    bool unique = true;
    std::uint32_t output_index = 0;
    bool operator==(const Entry&) const = default;
  };

  // The entry is keyed by the kind's object id.
  void record(PrimitiveKind kind, std::uint64_t source_index, std::uint32_t output_index);
  std::optional<Entry> find(std::uint8_t object_id, std::uint64_t source_index) const;

 private:
  std::unordered_map<PrimitiveKey, Entry, PrimitiveKeyHash> entries_;
};

}  // namespace norvex::pcb::extraction
