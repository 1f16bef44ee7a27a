/*
 * Decides whether a custom shape carries paste and writes the mask record for its copper region.
 * Expansions come from fixed offsets of the pad's main block, each guarded by its own mode byte,
 * and a default replaces what the block does not supply. The pairs are encoded as text, terminated
 * with NUL and prefixed with their length.
 */
#include "pcb/extraction/custom_shape_mask.hpp"

#include <limits>

#include <fmt/format.h>

#include "core/bytes.hpp"
#include "pcb/records/authoring_text.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/extraction/pad_custom_shapes.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb::extraction {
namespace {

using core::kU32Max;

// A mask expansion stored in the Pad's main block counts only when its mode byte says manual
// or rule-driven (1 or 2).
std::int32_t mask_expansion(std::string_view block, std::size_t value_at, std::size_t mode_at,
                            std::int32_t fallback) {
  // The highest offset read is mode byte 102, so 103 bytes are the least that make both mode bytes
  // indexable.
  if (block.size() < 103) return fallback;
  const auto mode = static_cast<std::uint8_t>(block[mode_at]);
  if (mode != 1 && mode != 2) return fallback;
  return core::read_le<std::int32_t>(block, value_at).value_or(fallback);
}

}  // namespace

bool custom_shape_has_paste(std::span<const CustomShapeEntry> links, std::string_view pad_main_block) {
  for (const CustomShapeEntry& link : links) {
    if (link.layer == kLegacyTopPaste || link.layer == kLegacyBottomPaste) return true;
  }
  return core::read_le<std::uint32_t>(pad_main_block, 45).value_or(0) != 0;
}

PcbResult<std::string> custom_shape_mask_record(std::uint64_t region_position, std::uint64_t written,
                                                bool paste, std::string_view pad_main_block) {
  // Both operands are bounded before they are added, so the 64-bit sum cannot wrap around and slip
  // past the third test.
  if (region_position > kU32Max || written > kU32Max || region_position + written > kU32Max) {
    return std::unexpected(footprint_extraction_error("custom_region_index", "region index exceeds u32"));
  }
  PropertyPairs pairs{{"PRIMITIVEINDEX", fmt::format("{}", region_position + written)},
                      {"PRIMITIVEOBJECTID", "Region"},
                      {"TYPE", "Mask"},
                      {"PASTEMASKEXPANSIONMODE", paste ? "None" : "Manual"}};
  if (!paste) {
    pairs.emplace_back("PASTEMASKEXPANSION_MANUAL", format_coord_mil(mask_expansion(pad_main_block, 86, 101, 0)));
  }
  pairs.emplace_back("SOLDERMASKEXPANSIONMODE", "Manual");
  // 40000 units are 4 mil, the solder expansion used when mode byte 102 is neither 1 nor 2; the
  // paste default above is 0.
  pairs.emplace_back("SOLDERMASKEXPANSION_MANUAL", format_coord_mil(mask_expansion(pad_main_block, 90, 102, 40000)));
  std::string text = encode_property_text(pairs, std::nullopt, true);
  // The NUL goes in before the size is taken, so the length prefix counts it.
  text.push_back('\0');
  if (text.size() > kU32Max) {
    return std::unexpected(footprint_extraction_error("custom_epi", "EPI payload exceeds u32"));
  }
  std::string record;
  core::append_le<std::uint32_t>(record, static_cast<std::uint32_t>(text.size()));
  return record + text;
}

}  // namespace norvex::pcb::extraction
