/*
 * Keeps the first output position recorded for a primitive and clears the entry's unique flag once
 * a different position is recorded. Lookups return a copy, or nothing for a key never recorded.
 */
#include "pcb/extraction/source_index_map.hpp"

namespace norvex::pcb::extraction {

void SourceIndexMap::record(PrimitiveKind kind, std::uint64_t source_index, std::uint32_t output_index) {
  auto [it, inserted] = entries_.try_emplace(PrimitiveKey{primitive_object_id(kind), source_index}, Entry{true, output_index});
  // Recording the same position again changes nothing.
  if (!inserted && it->second.output_index != output_index) it->second.unique = false;
}

std::optional<SourceIndexMap::Entry> SourceIndexMap::find(std::uint8_t object_id, std::uint64_t source_index) const {
  const auto it = entries_.find(PrimitiveKey{object_id, source_index});
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

}  // namespace norvex::pcb::extraction
