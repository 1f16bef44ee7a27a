/*
 * Carries the corner radii of Pads from a board's property records into footprint records. Reading
 * groups the entries by Pad index and merges them by normalized layer name, and an unreadable
 * value is counted instead of failing the board. Encoding takes one Pad's list with a separate
 * output index, since the Pad's position in the footprint need not be its position on the board.
 */
#include "pcb/extraction/pad_corner_records.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/bytes.hpp"
#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "pcb/geometry/footprint_geometry.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/property_text.hpp"
#include "pcb/records/property_values.hpp"
#include "pcb/streams/side_sections.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb::extraction {

namespace {

// ASCII white space and NUL bytes, repeatedly, from both ends.
std::string_view trim_blanks_and_nuls(std::string_view text) {
  auto blank = [](char c) { return c == '\0' || is_property_space(c); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

BoardPadCorners read_pad_corner_values(const PcbDocument& board, std::size_t pad_count) {
  BoardPadCorners corners;
  corners.per_pad.resize(pad_count);
  const CornerRadiusChamferRecords* section = board.corner_radius_chamfer();
  // A board without the section still gets one empty list per Pad, so callers can index per_pad
  // without a check.
  if (section == nullptr) return corners;
  for (const CornerRadiusChamferRecord& record : section->records) {
    // A missing, negative or too large index drops the whole record, and its entries are not added
    // to entries_left_out. With two Pads, index 2 is already out of range.
    if (!record.primitive_index || *record.primitive_index < 0 ||
        static_cast<std::uint64_t>(*record.primitive_index) >= pad_count) {
      continue;
    }
    PadCornerValues& values = corners.per_pad[static_cast<std::size_t>(*record.primitive_index)];
    for (const ShapeCornerEntry& entry : record.corners) {
      // Padding is tolerated but stray characters are not: " 50 " reads as 50, while "50%" is
      // counted as left out.
      const auto value = parse_decimal_float(trim_blanks_and_nuls(entry.corner_radius));
      if (!value) {
        ++corners.entries_left_out;
        continue;
      }
      // The name is normalized before the lookup, so "top layer" and " TOP LAYER " meet in one
      // entry.
      std::string layer =
          core::full_uppercase_system(core::trim_unicode_white_space(core::decode_windows_1252(entry.layer)));
      auto same = std::ranges::find(values, layer, [](const auto& v) { return v.first; });
      if (same != values.end()) {
        same->second = *value;
      } else {
        values.emplace_back(std::move(layer), *value);
      }
    }
  }
  return corners;
}

PcbResult<std::string> encode_corner_record(std::uint32_t output_index, const PadCornerValues& values) {
  PropertyPairs pairs;
  for (std::size_t i = 0; i < values.size(); ++i) {
    pairs.emplace_back(fmt::format("SCR{}.LAYER", i), values[i].first);
    pairs.emplace_back(fmt::format("SCR{}.CRPCTEX", i), fmt::format("{:.6f}", values[i].second));
  }
  pairs.emplace_back("PRIMITIVEINDEX", fmt::format("{}", output_index));
  const std::string text = encode_property_text(pairs, std::nullopt, true);
  // The comparison is >= because the stored length also counts the NUL: the longest text allowed
  // is one byte below the u32 maximum, and adding 1 then still fits.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(footprint_extraction_error("corner_record", "record exceeds u32"));
  }
  std::string record;
  core::append_le<std::uint32_t>(record, static_cast<std::uint32_t>(text.size() + 1));
  record += text;
  record.push_back('\0');
  return record;
}

}  // namespace norvex::pcb::extraction
