/*
 * Turns a board Region into the bytes of a footprint Region record, or into an error that carries
 * the frame index. Outline and properties are checked first; then the moved vertices and the moved
 * holes go into one buffer, which is handed on with the payload, layer, properties and trailing
 * bytes to be written as a single record.
 */
#include "pcb/extraction/region_records.hpp"

#include "core/bytes.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/primitives/region.hpp"

namespace norvex::pcb::extraction {
namespace {

constexpr std::uint8_t kRegionObjectId = 11;

PcbError region_error(std::uint64_t frame_index, std::string_view message) {
  PcbErrorContext context;
  context.operation = "extract footprint Region";
  context.record_index = frame_index;
  context.record_type = kRegionObjectId;
  return make_pcb_error(PcbErrorKind::InvalidValue, std::move(context), message);
}

// Whether every moved vertex (after the u32 count) equals its source as doubles.
bool outline_unmoved(std::string_view source, std::string_view moved) {
  // The moved side is read 4 bytes further on, so source offset 16 pairs with moved offset 20.
  // Comparing doubles rather than bytes makes 0.0 equal -0.0, while a NaN equals nothing and
  // counts as moved.
  for (std::size_t at = 0; at + 8 <= source.size() && 4 + at + 8 <= moved.size(); at += 8) {
    if (core::load_le<double>(source.data() + at) != core::load_le<double>(moved.data() + 4 + at)) return false;
  }
  return true;
}

}  // namespace

PcbResult<std::string> extract_region_record(const primitives::RegionPrimitive& region, std::uint64_t frame_index,
                                             const PcbLayer& footprint_layer,
                                             std::optional<std::string_view> properties,
                                             const FootprintPlacement& placement) {
  if (!region.outline) return std::unexpected(region_error(frame_index, "Region extraction needs a complete outline"));
  // Properties passed in win even when empty; only a missing argument falls back to the Region's
  // own.
  if (!properties) properties = region.properties;
  if (!properties) return std::unexpected(region_error(frame_index, "Region extraction needs complete properties"));
  // Only whole 16-byte vertices are kept: an outline of 40 bytes is cut to 32, two x/y pairs.
  const std::string_view source = region.outline->substr(0, region.outline->size() / 16 * 16);
  std::string contour;
  transform_binary64_vertices(contour, source, placement);
  if (!region.trailing.empty() && !outline_unmoved(source, contour)) {
    return std::unexpected(
        region_error(frame_index, "Region extraction needs writer evidence to regenerate this trailing generation"));
  }
  transform_binary64_holes(contour, region.hole_block, region.hole_count, placement);
  return extract_footprint_contour(kRegionObjectId, region.payload, footprint_layer, true, *properties, "", contour,
                                   region.trailing);
}

}  // namespace norvex::pcb::extraction
