#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"

namespace norvex::pcb::primitives {

// A shape-based region (a Region record, object id 11) as a view of its record: its outline is
// made of 37-byte extended vertices with a closing vertex, its holes are binary64.
struct ShapeBasedRegionPrimitive {
  PrimitiveHeader header;
  std::string_view properties;
  std::uint32_t outline_count = 0;  // the closing vertex not counted
  std::string_view extended_outline;
  std::string_view hole_block;
  std::string_view contour_span;
  std::string_view trailing;
  std::string_view record;
  std::string_view payload;
  std::uint64_t byte_offset = 0;
  std::uint16_t hole_count = 0;
};

PcbResult<ShapeBasedRegionPrimitive> decode_shape_based_region(const PrimitiveFrame& frame,
                                                               const PcbErrorContext& context,
                                                               std::uint64_t record_index);

// The kinds whose shape-based outlines share these error builders.
enum class ShapeBasedKind : std::uint8_t { Region, ComponentBody };

// A decoding error of a shape-based record: the section's context with the record's index, the
// kind's object id, the offset and the field.
PcbError shape_based_record_error(ShapeBasedKind kind, const PcbErrorContext& context, std::uint64_t record_index,
                                  std::uint64_t byte_offset, std::string_view field, std::string_view message);
// The shared decoder of both shape-based kinds (a ShapeBasedComponentBody shares the Region's
// layout). With `property_nul`, a NUL right after a property text that is empty or does not
// end in NUL belongs to the record and is returned there.
PcbResult<ShapeBasedRegionPrimitive> decode_shape_based_contour(const PrimitiveFrame& frame,
                                                                const PcbErrorContext& context,
                                                                std::uint64_t record_index, ShapeBasedKind kind,
                                                                std::string_view* property_nul);

// "{kind} outline count plus closing vertex overflows".
PcbError closing_vertex_overflow_error(ShapeBasedKind kind, const PcbErrorContext& context, std::uint64_t record_index,
                                       std::uint64_t byte_offset, std::string_view field);

// InvalidValue under "author source-free PCB parameter", stream "PrimitiveParameters/Data".
PcbError primitive_parameter_error(std::string_view message);
// Appends to a footprint's PrimitiveParameters/Data bytes, growing the buffer by doubling.
PcbStatus append_primitive_parameter_bytes(std::string& buffer, std::string_view bytes);

}  // namespace norvex::pcb::primitives
