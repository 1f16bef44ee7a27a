#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"
#include "pcb/primitives/primitive_header.hpp"
#include "pcb/primitives/source_field.hpp"

namespace norvex::pcb::primitives {

// The sizes a Pad record's main and by-layer payloads take in the forms this program writes.
inline constexpr std::size_t kPadMainPayloadWithoutLayerId = 114;
inline constexpr std::size_t kPadMainPayload = 118;
inline constexpr std::size_t kPadByLayerPayload = 596;
inline constexpr std::size_t kPadByLayerPayloadWithFlags = 651;
inline constexpr std::size_t kPadLayerFlagCount = 32;

using PadLayerFlags = std::array<bool, kPadLayerFlagCount>;

// The record of a Pad: the main payload is the fifth of its six subrecords, so besides the
// common view it keeps the spans of the other five.
struct PadSource : PrimitiveSource {
  std::array<std::string_view, 4> leading_payloads;  // subrecords 1 to 4 (empty when missing)
  std::string_view designator;                       // the one-byte-length string of subrecord 1, clamped to it
  std::string_view designator_rest;                  // the bytes of subrecord 1 after the string
  std::string_view by_layer_payload;
  std::size_t by_layer_offset = 0;  // of the by-layer payload in the record; the record length when missing
  bool has_by_layer_subrecord = false;
};

// A Pad (object id 2) decoded from its record, which it keeps for writing back.
struct PadPrimitive {
  std::optional<double> rotation;            // written at 52 when set
  std::optional<std::uint32_t> v7_layer_id;  // written at 114 when set
  PadLayerFlags source_layer_flags{};
  PadLayerFlags layer_flags{};  // an editor changes this copy only
  PadSource source;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t top_width = 0;
  std::int32_t top_height = 0;
  std::int32_t middle_width = 0;
  std::int32_t middle_height = 0;
  std::int32_t bottom_width = 0;
  std::int32_t bottom_height = 0;
  PrimitiveHeader header;
  std::int32_t drill_size = 0;

  // The designator as text (decoded from the code page).
  std::string designator() const;
};

// Decodes a Pad frame of a section; errors carry a copy of the section's context with the
// frame's index.
PcbResult<PadPrimitive> decode_pad_primitive(const PrimitiveFrame& frame, const PcbErrorContext& context,
                                             std::uint64_t record_index);
// The same for a frame of a board being extracted: errors carry a fresh context.
PcbResult<PadPrimitive> decode_pad_for_extraction(const PrimitiveFrame& frame);

// The 32 layer flags of by-layer bytes 596 to 627 (false past the payload's end).
PadLayerFlags read_pad_layer_flags(std::string_view by_layer_payload);

// Succeeds when the main payload holds at least `required_length` bytes; otherwise
// "Pad payload lacks complete {} storage".
PcbStatus require_pad_payload_field(const PadPrimitive& pad, std::size_t required_length, std::string_view field);

PcbStatus pad_legacy_layer(PadPrimitive& pad, PcbLayer layer);
// The source record with the Pad's fields written into it, re-framed where the edits need it:
// a 114-byte main payload grows to 118 for a saved layer identity, and changed layer flags
// rewrite the by-layer payload.
PcbResult<std::string> serialize_source_backed_pad(const PadPrimitive& pad);
PcbErrorContext pad_serialize_context(const PadPrimitive& pad);

}  // namespace norvex::pcb::primitives
