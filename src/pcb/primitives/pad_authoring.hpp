#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"

namespace norvex::pcb::primitives {

// The shapes of a Pad's land. Rounded shapes carry a corner radius; custom shapes take their
// outline from a Region.
enum class PadShape : std::uint8_t { Circular = 0, Shape1 = 1, Shape2 = 2, Rounded = 3, Custom = 4 };

// The byte a shape is stored as in the main payload.
std::uint8_t pad_shape_stored_byte(PadShape shape);

// Hole shapes; other values can be described but are refused.
inline constexpr std::uint8_t kPadDrillCircular = 0;
inline constexpr std::uint8_t kPadDrillSquare = 1;
inline constexpr std::uint8_t kPadDrillSlot = 2;

struct PadMaskExpansion {
  std::uint8_t mode = 0;  // 0 to 3
  std::int32_t value = 0;
};

struct PadLayerSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  PadShape shape = PadShape::Circular;
};

// A Pad described field by field, for a footprint written from scratch.
struct SourceFreePad {
  std::optional<double> exact_corner_radius_percent;
  std::string designator;
  LayerReference layer;
  PadMaskExpansion paste_mask;
  PadMaskExpansion solder_mask;
  struct LocalStack {
    PadLayerSize middle;
    PadLayerSize bottom;
  };
  std::optional<LocalStack> local_stack;
  std::int32_t x = 0;
  std::int32_t y = 0;
  double rotation = 0;
  double slot_rotation = 0;
  std::int32_t drill_offset_x = 0;
  std::int32_t drill_offset_y = 0;
  struct HoleTolerance {
    std::uint32_t positive = 0;
    std::uint32_t negative = 0;
  };
  std::optional<HoleTolerance> drill_tolerance;
  std::int32_t top_width = 0;
  std::int32_t top_height = 0;
  std::uint32_t drill_size = 0;
  std::uint32_t slot_size = 0;
  std::uint8_t drill_shape = kPadDrillCircular;
  // Values carried into the record unchanged.
  std::uint8_t main_byte_60 = 0;
  bool flags1_bit7 = false;
  std::uint8_t flags2 = 0;
  bool main_byte_118 = false;
  bool main_byte_119 = false;
  PadShape top_shape = PadShape::Circular;
  std::uint8_t corner_radius_percent = 0;
};

struct ValidatedPad {
  struct Tolerance {
    bool present = false;
    std::int32_t positive = 0;
    std::int32_t negative = 0;
  };
  Tolerance drill_tolerance;
  PadLayerSize top;
  PadLayerSize middle;
  PadLayerSize bottom;
  std::uint32_t v7_layer_id = 0;
  std::int32_t slot_size = 0;
  bool has_rounded_shape = false;
  std::uint8_t corner_radius_percent = 0;
  std::uint8_t legacy_layer_byte = 0;
  bool has_local_stack = false;
};

// Checks a description in a fixed order; the first broken rule is the error.
PcbResult<ValidatedPad> validate_source_free_pad(const SourceFreePad& pad);
// The byte length of the Pad record the description gives.
PcbResult<std::size_t> authored_pad_record_size(const SourceFreePad& pad);
PcbResult<PadLayerSize> check_pad_layer_size(PadLayerSize size, std::optional<std::string_view> layer_name);
struct PadCornerRadius {
  bool has_rounded_shape = false;
  std::uint8_t corner_radius_percent = 0;
};
PcbResult<PadCornerRadius> check_pad_corner_radius(const SourceFreePad& pad, PadShape top, PadShape middle,
                                                   PadShape bottom);
PcbResult<ValidatedPad::Tolerance> check_pad_hole_tolerance(const SourceFreePad& pad);
PcbError pad_authoring_error(std::string_view message);

// Appends a subrecord: its u32 length, then its bytes.
void append_subrecord(std::string& record, std::string_view bytes);

// The whole Pad record of a description (six subrecords), validated first.
PcbResult<std::string> write_source_free_pad(const SourceFreePad& pad);

}  // namespace norvex::pcb::primitives
