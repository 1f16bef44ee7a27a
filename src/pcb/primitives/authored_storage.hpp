#pragma once

#include <cstdint>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/records/primitive_frames.hpp"

namespace norvex::pcb::primitives {

// Storage checks of primitives written from a description rather than copied from a source
// record: lengths are whole internal units (1/10000 mil) in 32-bit fields.

// A Track or Arc width, read as signed 32-bit storage: negative readings (2^31 and above as
// unsigned) fail with "Track/Arc width exceeds Norvex's signed 32-bit range".
PcbStatus check_track_arc_width(std::uint32_t width);

// How a source-free primitive stores its layer: the legacy byte of its header and its saved V7
// identity.
struct SourceFreeLayerStorage {
  std::uint8_t legacy_byte = 0;
  std::uint32_t v7_identity = 0;
};

// The legacy byte and saved identity of a source-free primitive's layer. Arcs, Tracks and
// Fills on Mechanical 17 to 53 store the byte of Mechanical 16 and let the identity name the
// layer; every other layer without a legacy byte, or without a saved identity, fails with
// InvalidLayer under "author source-free {kind}".
PcbResult<SourceFreeLayerStorage> source_free_layer_storage(const LayerReference& layer, PrimitiveKind kind);

}  // namespace norvex::pcb::primitives
