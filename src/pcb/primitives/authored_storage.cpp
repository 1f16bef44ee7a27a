/*
 * Checks that a primitive's width and layer can be stored, without writing any bytes. Callers get
 * back a status, or the layer's byte and identity to put into a record.
 */
#include "pcb/primitives/authored_storage.hpp"

#include <fmt/format.h>

#include <cmath>

#include "pcb/primitives/primitive_header.hpp"

namespace norvex::pcb::primitives {

PcbStatus check_track_arc_width(std::uint32_t width) {
  // 2^31 - 1 stays positive and passes; 2^31 reads as -2^31 and fails. Zero passes.
  if (static_cast<std::int32_t>(width) >= 0) return {};
  PcbErrorContext context;
  context.field = "width";
  return std::unexpected(make_pcb_error(PcbErrorKind::InvalidValue, std::move(context),
                                        "Track/Arc width exceeds Norvex's signed 32-bit range"));
}

PcbResult<SourceFreeLayerStorage> source_free_layer_storage(const LayerReference& layer, PrimitiveKind kind) {
  constexpr std::uint8_t kMechanical16Byte = 72;
  const std::string_view name = primitives::primitive_kind_name(kind);
  auto fail = [&](std::string_view what) {
    PcbErrorContext context;
    context.operation = fmt::format("author source-free {}", name);
    context.record_type = primitive_object_id(kind);
    return std::unexpected(
        make_pcb_error(PcbErrorKind::InvalidLayer, std::move(context), fmt::format("source-free {} layer {}", name, what)));
  };
  std::optional<std::uint8_t> byte;
  if (layer.legacy) byte = legacy_layer_byte(*layer.legacy);
  // A single-layer kind on a high mechanical layer keeps the byte of Mechanical 16; its saved
  // identity tells the real layer.
  const bool single_layer_kind = kind == PrimitiveKind::Arc || kind == PrimitiveKind::Track || kind == PrimitiveKind::Fill;
  // Reached only without a legacy byte, so a layer that has its own byte keeps it. Mechanical 17
  // and 53 pass, 54 does not.
  if (!byte && single_layer_kind && layer.family == LayerFamily::Mechanical && layer.ordinal && *layer.ordinal >= 17 &&
      *layer.ordinal <= 53) {
    byte = kMechanical16Byte;
  }
  // The byte is checked first, so a layer that lacks both is reported for its byte.
  if (!byte) return fail("has no legacy storage byte");
  if (!layer.v7_identity) return fail("has no saved V7 identity");
  return SourceFreeLayerStorage{*byte, *layer.v7_identity};
}

}  // namespace norvex::pcb::primitives
