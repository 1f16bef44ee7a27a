#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"
#include "pcb/primitives/source_field.hpp"

namespace norvex::pcb::primitives {

// A Via (object id 3) decoded from its record, which it keeps for writing back.
struct ViaPrimitive {
  PrimitiveSource source;
  std::int32_t x = 0;
  std::int32_t y = 0;
  PrimitiveHeader header;  // its layer byte is kept from the source when written
  std::int32_t diameter = 0;
  std::int32_t drill_size = 0;
  PcbLayer start_layer{};
  PcbLayer end_layer{};
};

inline constexpr std::size_t kAuthoredViaPayload = 321;

// Decodes a Via frame of a section; errors carry a copy of the section's context with the
// frame's index.
PcbResult<ViaPrimitive> decode_via_primitive(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                             std::uint64_t record_index);
// The same for a frame of a board being extracted: errors carry a fresh context.
PcbResult<ViaPrimitive> decode_via_for_extraction(const PrimitiveFrame& frame);

PcbResult<std::string> serialize_source_backed_via(const ViaPrimitive& via);
PcbErrorContext via_serialize_context(const ViaPrimitive& via);
// The serialize context pointing at one field: byte offset record + payload + field offset.
PcbErrorContext via_endpoint_error_context(std::size_t payload_offset, std::uint64_t record_offset,
                                           std::size_t field_offset, std::string_view field);

// The checks and derived values of a Via the footprint-library builder writes from a
// description, each failing under "author source-free Via".
PcbResult<std::uint8_t> check_via_layers(const LayerReference& endpoint, std::string_view name);
PcbResult<std::int32_t> check_via_i32_field(std::uint32_t value, std::string_view name);
PcbResult<std::int32_t> check_via_hole_tolerance(std::uint32_t tolerance, std::string_view name);
PcbErrorContext via_authoring_context();

struct ViaMaskExpansion {
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::uint8_t mode = 0;
  std::uint8_t equal = 0;
};
ViaMaskExpansion via_mask_expansion(std::optional<std::int32_t> a, std::optional<std::int32_t> b, bool mask_flag_top,
                                    bool mask_flag_bottom);

// A Via described field by field, for a footprint written from scratch.
struct SourceFreeVia {
  LayerReference start_layer;
  LayerReference end_layer;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t diameter = 0;
  std::uint32_t hole_size = 0;
  struct HoleTolerance {
    std::uint32_t positive = 0;
    std::uint32_t negative = 0;
  };
  std::optional<HoleTolerance> hole_tolerance;
  std::optional<double> propagation_delay_ps;
  std::int64_t ipc4761_type = 0;
  std::optional<std::int32_t> mask_expansion_a;
  std::optional<std::int32_t> mask_expansion_b;
  bool mask_flag_top = false;     // bit 5 of the first flag byte
  bool mask_flag_bottom = false;  // bit 6
  bool flag_bit7 = false;         // bit 7
  std::uint8_t flags2 = 0;
  std::uint8_t flag_byte_207 = 0;
  std::uint8_t flag_byte_208 = 0;
};

// Checks the description in the builder's order and writes its whole record (object id,
// length 321, payload). Nothing is returned when a check fails.
PcbResult<std::string> write_source_free_via(const SourceFreeVia& via);

}  // namespace norvex::pcb::primitives
