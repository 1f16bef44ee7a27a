/*
 * Picks an object's drawing colour, with forcing taking precedence over the mask and the mask over
 * the object's own colour.
 */
#include "schematic/source/native_fields/view_object_color.hpp"

#include "schematic/source/source_document/mask_dimmed_color.hpp"

namespace norvex::schematic {

std::uint32_t view_object_color(std::uint32_t force, std::uint32_t forced_color, std::uint64_t position,
                                std::uint32_t own_color, std::span<const std::uint8_t> mask_flags,
                                std::uint32_t color_to_dim) {
  if ((force & 1) != 0) return forced_color;
  // The size test comes first so that the flags are never indexed past their end.
  if (position >= mask_flags.size() || mask_flags[position] != 1) return own_color;
  // The dimmed colour derives from color_to_dim; own_color plays no part.
  return source_document::mask_dimmed_color(true, 0, color_to_dim);
}

}  // namespace norvex::schematic
