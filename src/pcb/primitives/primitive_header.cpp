/*
 * Reads the fixed fields at the start of a primitive's payload and guards changes of its layer,
 * which can be stored only if the layer has a one-byte legacy form.
 */
#include "pcb/primitives/primitive_header.hpp"

#include <utility>

#include "core/bytes.hpp"

namespace norvex::pcb::primitives {

// The payload must hold at least 13 bytes: the last read is the u32 at offset 9, and no length is
// checked here.
PrimitiveHeader decode_primitive_header(std::string_view payload) {
  const char* p = payload.data();
  PrimitiveHeader header;
  header.layer = decode_legacy_layer(static_cast<std::uint8_t>(p[0]));
  header.flags1 = static_cast<std::uint8_t>(p[1]);
  header.flags2 = static_cast<std::uint8_t>(p[2]);
  header.net_value = core::load_le<std::uint16_t>(p + 3);
  // net_value keeps the raw word even when it means no net.
  header.has_net = header.net_value != PrimitiveHeader::kNoIndex;
  header.aux_index = core::load_le<std::uint16_t>(p + 5);
  header.component_index = core::load_le<std::uint16_t>(p + 7);
  header.aux_word = core::load_le<std::uint32_t>(p + 9);
  return header;
}

std::string_view primitive_kind_name(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::Arc:
      return "Arc";
    case PrimitiveKind::Pad:
      return "Pad";
    case PrimitiveKind::Via:
      return "Via";
    case PrimitiveKind::Track:
      return "Track";
    case PrimitiveKind::Text:
      return "Text";
    case PrimitiveKind::Fill:
      return "Fill";
    case PrimitiveKind::Region:
      return "Region";
    case PrimitiveKind::ComponentBody:
      return "ComponentBody";
  }
  // Reached only by a value outside the listed kinds.
  return "primitive";
}

bool has_legacy_layer_byte(const PcbLayer& layer) { return legacy_layer_byte(layer).has_value(); }

// The header changes only on success; a refused layer leaves the old one in place. The context is
// a copy, so setting its field doesn't affect the caller's.
PcbStatus legacy_layer_byte_required(PrimitiveHeader& header, PcbLayer layer, PcbErrorContext context) {
  if (!has_legacy_layer_byte(layer)) {
    context.field = "legacy_layer";
    return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                          "legacy primitive layer has no serialized byte"));
  }
  header.layer = layer;
  return {};
}

}  // namespace norvex::pcb::primitives
