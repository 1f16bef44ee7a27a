#pragma once

// The colour an object is drawn in: a colour its caller forces, the dimmed colour when the
// object lies in a compile-masked area, or its own.

#include <cstdint>
#include <span>

namespace norvex::schematic {

// The force flag counts by its lowest bit; a mask flag counts only when it is exactly 1, and a
// position beyond the flags is not masked.
std::uint32_t view_object_color(std::uint32_t force, std::uint32_t forced_color, std::uint64_t position,
                                std::uint32_t own_color, std::span<const std::uint8_t> mask_flags,
                                std::uint32_t color_to_dim);

}  // namespace norvex::schematic
