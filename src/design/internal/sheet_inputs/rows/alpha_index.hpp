#pragma once

#include <cstdint>
#include <string>

#include "design/internal/physical_hierarchy/rooms.hpp"

namespace norvex::design::internal::assembly_parts::rows {

// The letters that stand for a channel's index: bijective base 26 in capitals (1 A, 26 Z,
// 27 AA, 703 AAA); an index below 1 has no letters. The channel designators write the same
// letters as the room names of the physical hierarchy, so both take them from one writer.
inline std::string format_alpha_index(std::int64_t index) {
  return std::string(physical_hierarchy::FormattedIndex::letters_signed(index).view());
}

}  // namespace norvex::design::internal::assembly_parts::rows
