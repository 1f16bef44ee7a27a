#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb::extraction {

struct CustomShapeEntry;

// A Pad's paste mask stays off its custom shape when the shape has a paste layer or the Pad has
// a hole.
bool custom_shape_has_paste(std::span<const CustomShapeEntry> links, std::string_view pad_main_block);

// The extended primitive information record (u32 length, text, NUL) that gives the copper
// Region at list position `region_position` of a footprint, after `written` earlier primitives,
// the Pad's mask expansions. Fails when the Region's footprint index does not fit u32.
PcbResult<std::string> custom_shape_mask_record(std::uint64_t region_position, std::uint64_t written,
                                                bool paste, std::string_view pad_main_block);

}  // namespace norvex::pcb::extraction
