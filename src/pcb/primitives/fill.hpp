#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"
#include "pcb/primitives/source_field.hpp"

namespace norvex::pcb::primitives {

// A Fill (object id 6) decoded from its record, which it keeps for writing back.
struct FillPrimitive {
  // Stored fields after the base payload; written only when an editor sets them.
  std::optional<std::uint32_t> stored_u32_at_37;
  std::optional<std::uint8_t> stored_u8_at_41;
  std::optional<std::uint32_t> v7_layer_id;  // at 42
  std::optional<std::uint8_t> stored_u8_at_46;
  PrimitiveHeader header;
  PrimitiveSource source;
  std::int32_t corner1_x = 0;
  std::int32_t corner1_y = 0;
  std::int32_t corner2_x = 0;
  std::int32_t corner2_y = 0;
  double rotation = 0;
};

PcbResult<FillPrimitive> decode_fill_primitive(const PrimitiveFrame& frame);
PcbStatus fill_legacy_layer(FillPrimitive& fill, PcbLayer layer);
PcbResult<std::string> serialize_source_backed_fill(const FillPrimitive& fill);
PcbErrorContext fill_serialize_context(const FillPrimitive& fill);

}  // namespace norvex::pcb::primitives
