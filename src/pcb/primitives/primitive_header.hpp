#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"

namespace norvex::pcb::primitives {

// The thirteen bytes at the start of every primitive's main payload: the layer as a legacy
// layer byte, the net and the owning component, and values carried unchanged from read to
// write.
struct PrimitiveHeader {
  PcbLayer layer{};
  std::uint8_t flags1 = 0;
  std::uint8_t flags2 = 0;
  // The net is held as a presence flag and a value, so that clearing the net keeps the value
  // a caller may still want to look at; an absent net is written as 0xFFFF whatever is held.
  bool has_net = false;
  std::uint16_t net_value = 0;
  std::uint16_t aux_index = 0;
  std::uint16_t component_index = 0;  // 0xFFFF: no component owns the primitive
  std::uint32_t aux_word = 0;

  std::optional<std::uint16_t> net_index() const {
    return has_net ? std::optional<std::uint16_t>(net_value) : std::nullopt;
  }
  std::uint16_t stored_net_index() const { return has_net ? net_value : kNoIndex; }
  // Makes the primitive free: no net and no owning component.
  void detach() {
    has_net = false;
    component_index = kNoIndex;
  }

  static constexpr std::uint16_t kNoIndex = 0xFFFF;
};

inline constexpr std::size_t kPrimitiveHeaderSize = 13;

// Reads the header from the first thirteen bytes of a main payload; the caller guarantees
// them (a checked length or a zero-padded copy).
PrimitiveHeader decode_primitive_header(std::string_view payload);

// "Arc", "Pad" ... as messages and operations name the kinds.
std::string_view primitive_kind_name(PrimitiveKind kind);

// Whether a layer can be stored as a legacy layer byte (Mid 1 to 30, InternalPlane and
// Mechanical 1 to 16, every layer without an ordinal, Unknown as its raw byte).
bool has_legacy_layer_byte(const PcbLayer& layer);

// Gives an edited primitive a new layer, which must have a legacy byte because source-backed
// primitives are written back into their own records. On failure the header keeps its layer
// and the error is InvalidValue "legacy primitive layer has no serialized byte" in `context`
// with the field "legacy_layer".
PcbStatus legacy_layer_byte_required(PrimitiveHeader& header, PcbLayer layer, PcbErrorContext context);

}  // namespace norvex::pcb::primitives
