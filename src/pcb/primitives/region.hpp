#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"

namespace norvex::pcb::primitives {

// A Region (object id 11) as a view of its record: header, property text, binary64 outline
// and holes, and whatever follows them.
struct RegionPrimitive {
  PrimitiveHeader header;
  std::string_view record;
  std::string_view payload;
  std::optional<std::string_view> properties;  // absent when the payload ends before their length
  std::optional<std::string_view> outline;     // absent when the payload ends before the outline count
  std::string_view hole_block;                 // hole counts and vertices
  std::string_view trailing;
  std::uint64_t byte_offset = 0;
  std::uint16_t hole_count = 0;
};

PcbResult<RegionPrimitive> decode_region_primitive(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                                   std::uint64_t record_index);

struct RegionPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct ExtendedOutlineVertex {
  bool arc = false;
  RegionPoint position;
  RegionPoint center;
  std::uint32_t radius = 0;
  double start_angle = 0;
  double end_angle = 0;
};

// KIND values of an authored Region; BoardCutout writes KIND 1 and marks the cutout, Cavity
// writes KIND 4 and always its layer and cavity height.
struct RegionKind {
  enum class Variant : std::uint8_t { Kind0, Kind1, Kind2, BoardCutout, Cavity, Other };
  Variant variant = Variant::Kind0;
  std::int32_t other = 0;  // the KIND of Other
};

// A Region described for a footprint written from scratch.
struct SourceFreeRegion {
  LayerReference layer;
  std::vector<RegionPoint> outline;  // no closing point
  std::vector<std::vector<RegionPoint>> holes;
  std::optional<std::vector<ExtendedOutlineVertex>> extended_outline;
  std::optional<double> cavity_height_mils;  // checked only
  std::int32_t cavity_height = 0;            // internal units, written as CAVITYHEIGHT
  RegionKind kind;
  bool board_cutout = false;
  bool shape_based = false;
  bool header_flag_bit1 = false;
  std::uint8_t keepout_restrictions = 0;
  std::optional<std::int32_t> subpolygon_index;
  std::int32_t union_index = 0;
  std::optional<std::uint32_t> custom_pad_index;  // present when the Region is a Pad's shape
  // The manual paste-mask and solder-mask expansions of a Pad's shape, in internal units.
  struct CustomPadMask {
    std::int32_t paste = 0;
    std::int32_t solder = 0;
  };
  std::optional<CustomPadMask> custom_pad_mask;
};

// Checks an authored Region; the result is its layer's legacy byte.
PcbResult<std::uint8_t> validate_source_free_region(const SourceFreeRegion& region);
// The property text of an ordinary Region ("KIND=...|ISBOARDCUTOUT=..."), no leading "|".
PcbResult<std::string> encode_region_properties(const SourceFreeRegion& region);
// The property text of a Region that is the shape of Pad `pad_index`: its vertices as keys.
PcbResult<std::string> encode_custom_pad_region_properties(const SourceFreeRegion& region, std::uint32_t pad_index);
// The length of the framed record a custom-Pad shape is written as.
PcbResult<std::size_t> custom_pad_region_record_length(const SourceFreeRegion& region, std::uint32_t pad_index);

// The pieces of an authored Region record, appended in this order.
void write_region_header(std::string& out, std::uint32_t payload_length, std::uint8_t layer_byte, std::uint8_t byte1,
                         std::uint8_t byte2, std::uint16_t hole_count);
PcbStatus frame_region_properties(std::string& out, std::string_view properties);
void write_region_contour(std::string& out, const std::vector<RegionPoint>& outline,
                          const std::vector<std::vector<RegionPoint>>& holes);
// The whole record of an authored Region (ordinary or custom-Pad shape), checked first.
PcbResult<std::string> write_source_free_region(const SourceFreeRegion& region);

PcbError region_authoring_error(std::string_view message);
PcbError region_authoring_error_text(std::string message);
// An angle in custom-Pad property text: "1.50000000000000E+0000" (negative zero as zero).
std::string format_scientific_property_float(double value);

}  // namespace norvex::pcb::primitives
