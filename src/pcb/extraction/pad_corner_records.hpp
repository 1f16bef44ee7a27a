#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb {
class PcbDocument;
}

namespace norvex::pcb::extraction {

// The corner radii of one Pad: (layer name trimmed and upper-cased, percentage), one per layer,
// in order of first appearance.
using PadCornerValues = std::vector<std::pair<std::string, double>>;

struct BoardPadCorners {
  std::vector<PadCornerValues> per_pad;  // one list per board Pad
  // Entries whose value could not be read: left out of the footprints, and reported.
  std::uint64_t entries_left_out = 0;
};

// The values of the board's corner-radius records addressed to one of its `pad_count` Pads; a
// later value for the same layer replaces the earlier one in place.
BoardPadCorners read_pad_corner_values(const PcbDocument& board, std::size_t pad_count);

// The footprint's record for a Pad at `output_index`: SCR{i}.LAYER and SCR{i}.CRPCTEX (six
// decimals) per value, then PRIMITIVEINDEX, framed by a u32 length counting the text and NUL.
PcbResult<std::string> encode_corner_record(std::uint32_t output_index, const PadCornerValues& values);

}  // namespace norvex::pcb::extraction
