#pragma once

// The parts of net-label drawing that the import and the contact analysis read without drawing:
// the rough box of a label's text and the removal of the backslash negation notation. Takes a
// NetLabel record or a text; gives a box of native coordinates or the shown text. Includes no
// painter, so the contact analysis below the painters can call it.

#include <cstdint>
#include <string>
#include <string_view>

#include "sch/primitives/connectivity_records.hpp"

namespace norvex::schematic {

// Left, bottom, right and top, in native coordinates.
struct NetLabelExtent {
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  std::int32_t right = 0;
  std::int32_t top = 0;
  friend bool operator==(const NetLabelExtent&, const NetLabelExtent&) = default;
};

// The box a label's text is taken to cover: 800000 per UTF-16 unit wide and 1000000 high,
// placed by the justification and turned by the orientation about the location. All sums wrap
// in 32 bits, as the native coordinates do.
NetLabelExtent net_label_extent(const sch::NetLabelRecord& label);
// The same for a text of `units` UTF-16 units, for callers that hold the fields already.
NetLabelExtent net_label_extent(std::int32_t x, std::int32_t y, std::uint64_t units, std::uint8_t justification,
                                std::uint8_t orientation);

// Appends every byte of `text` except the backslash to `out`.
void strip_backslashes(std::string& out, std::string_view text);

}  // namespace norvex::schematic
