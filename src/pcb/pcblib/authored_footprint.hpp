#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/primitives/component_body.hpp"
#include "pcb/primitives/pad_authoring.hpp"
#include "pcb/primitives/region.hpp"
#include "pcb/primitives/via.hpp"

namespace norvex::pcb::pcblib {

// Footprints written from a description ("source-free" footprints) rather than copied from a
// source library, and the text rules of the one-byte-length fields they are written into.

// Lengths and coordinates are signed 32-bit internal units (10000 per mil); angles in degrees.
struct SourceFreeArc {
  LayerReference layer;
  std::int32_t center_x = 0;
  std::int32_t center_y = 0;
  std::int32_t radius = 0;
  double start_angle = 0;
  double end_angle = 0;
  std::uint32_t width = 0;
};

struct SourceFreeTrack {
  LayerReference layer;
  std::int32_t start_x = 0;
  std::int32_t start_y = 0;
  std::int32_t end_x = 0;
  std::int32_t end_y = 0;
  std::uint32_t width = 0;
};

struct SourceFreeFill {
  LayerReference layer;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
  double rotation = 0;
};

struct SourceFreeText {
  LayerReference layer;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t height = 0;
  double rotation = 0;
  bool mirrored = false;
  std::int32_t stroke_width = 0;
  bool comment = false;
  bool designator = false;
  std::uint32_t wide_string_index = 0;  // the number after ENCODEDTEXT in the footprint's WideStrings
  std::string text;
};

// One primitive of an authored footprint: its identity and the described primitive. A Pad also
// has the unique ID its companion record names.
struct SourceFreePrimitive {
  using Model = std::variant<SourceFreeArc, primitives::SourceFreeComponentBody, SourceFreeFill, primitives::SourceFreePad,
                             primitives::SourceFreeRegion, SourceFreeText, SourceFreeTrack, primitives::SourceFreeVia>;
  std::array<std::uint8_t, 16> identity{};
  std::string pad_unique_id;
  Model model;
};

// A footprint described for a library written from scratch. A primitive's position in the list
// is its physical index, which every companion record of the footprint uses.
struct SourceFreeFootprint {
  std::string name;
  std::vector<SourceFreePrimitive> primitives;
  std::vector<std::pair<std::string, std::string>> footprint_parameters;
  std::vector<std::pair<std::string, std::string>> primitive_parameters;
  std::array<std::uint8_t, 16> identity{};
};

// InvalidValue under "author source-free PcbLib", the section naming the footprint when given.
PcbError pcblib_authoring_error(std::optional<std::string_view> section, std::string_view message);
// The same error with no section, as the failed result of a library-wide step.
std::unexpected<PcbError> library_authoring_failure(std::string_view message);

// The number of a layer that is Mechanical 1 to 53; InvalidLayer otherwise.
PcbResult<std::uint8_t> mechanical_layer_number(const LayerReference& layer);

// The reason a text cannot fill a one-byte-length field of a library, or nothing.
std::optional<std::string_view> check_pcb_field_text(std::string_view text);
// "footprint name {reason}" with the name as the section.
PcbStatus validate_footprint_name(std::string_view name);

// Appends u32 (length + 1), the length byte and the bytes; 256 bytes or more are refused with
// "{field} exceeds the 255-byte Pascal field".
PcbStatus write_framed_pascal_string(std::string& buffer, std::string_view bytes, std::string_view field);
// Appends a u32 byte count and the bytes, refused beyond the u32 range.
PcbStatus write_u32_block(std::string& buffer, std::string_view bytes, std::string_view field,
                          std::optional<std::string_view> section);
// "{field} exceeds the u32 file field".
PcbError u32_field_error(std::optional<std::string_view> section, std::string_view field);
std::string u32_le(std::uint32_t value);

}  // namespace norvex::pcb::pcblib
