#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"
#include "pcb/primitives/source_field.hpp"

namespace norvex::pcb::primitives {

// A Track (object id 4) decoded from its record, which it keeps for writing back.
struct TrackPrimitive {
  // Stored fields after the base payload; written only when an editor sets them.
  std::optional<std::uint32_t> stored_u32_at_35;
  std::optional<std::uint16_t> stored_u16_at_39;
  std::optional<std::uint32_t> v7_layer_id;  // at 41
  std::optional<std::uint8_t> stored_u8_at_45;
  PrimitiveHeader header;
  PrimitiveSource source;
  std::int32_t start_x = 0;
  std::int32_t start_y = 0;
  std::int32_t end_x = 0;
  std::int32_t end_y = 0;
  std::int32_t width = 0;
  std::uint16_t tail_aux = 0;
};

PcbResult<TrackPrimitive> decode_track_primitive(const PrimitiveFrame& frame);
PcbStatus track_legacy_layer(TrackPrimitive& track, PcbLayer layer);
PcbResult<std::string> serialize_source_backed_track(const TrackPrimitive& track);
PcbErrorContext track_serialize_context(const TrackPrimitive& track);

}  // namespace norvex::pcb::primitives
