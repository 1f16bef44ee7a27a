#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"
#include "pcb/primitives/source_field.hpp"

namespace norvex::pcb::primitives {

// An Arc (object id 1) decoded from its record, which it keeps for writing back.
struct ArcPrimitive {
  // Stored fields after the base payload; written only when an editor sets them.
  std::optional<std::uint16_t> stored_u16_at_45;
  std::optional<std::uint32_t> stored_u32_at_47;
  std::optional<std::uint8_t> stored_u8_at_51;
  std::optional<std::uint32_t> v7_layer_id;  // at 52
  std::optional<std::uint8_t> stored_u8_at_56;
  PrimitiveHeader header;
  PrimitiveSource source;
  std::int32_t center_x = 0;
  std::int32_t center_y = 0;
  double start_angle = 0;
  double end_angle = 0;
  std::int32_t radius = 0;
  std::int32_t width = 0;
};

PcbResult<ArcPrimitive> decode_arc_primitive(const PrimitiveFrame& frame);
PcbStatus arc_legacy_layer(ArcPrimitive& arc, PcbLayer layer);
// The source record with the Arc's fields written into it; the same length as the source.
PcbResult<std::string> serialize_source_backed_arc(const ArcPrimitive& arc);
PcbErrorContext arc_serialize_context(const ArcPrimitive& arc);

}  // namespace norvex::pcb::primitives
