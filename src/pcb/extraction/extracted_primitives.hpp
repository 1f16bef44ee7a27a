#pragma once

#include <cstdint>
#include <optional>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/primitives/shape_based_region.hpp"
#include "pcb/geometry/footprint_geometry.hpp"

namespace norvex::pcb::primitives {
struct ArcPrimitive;
struct TrackPrimitive;
struct FillPrimitive;
struct TextPrimitive;
struct PadPrimitive;
struct ViaPrimitive;
}  // namespace norvex::pcb::primitives

namespace norvex::pcb::extraction {

// The V7 layer identity of a layer with a legacy name (Top to Connect, numbers in range), and
// the layer of such an identity; every other layer or identity has no counterpart.
std::optional<PcbLayer> layer_from_v7_id(std::uint32_t identity);
std::optional<std::uint32_t> v7_id_of_layer(const PcbLayer& layer);

// Top and Bottom, and their overlays, pastes and solder masks, exchanged; other layers stay.
PcbLayer default_top_bottom_swap(const PcbLayer& layer);

struct FootprintLayer {
  PcbLayer layer;
  bool has_identity = false;
  std::uint32_t identity = 0;
  bool operator==(const FootprintLayer&) const = default;
};

// The layer a primitive takes in its footprint: on a mirrored component moved through the
// board's layer pairs (or, without pairs, the default top/bottom swap), swapped back once more
// when `swap_again`; a known V7 identity decides the layer.
FootprintLayer footprint_layer(const FootprintPlacement& placement, const PcbLayer& layer, bool has_identity,
                               std::uint32_t identity, bool swap_again);

// A board primitive edited into its footprint form: positions and angles moved, the layer
// (and V7 identity) mirrored for a bottom-side component, no net and no owning component.
PcbStatus extract_arc(const FootprintPlacement& placement, primitives::ArcPrimitive& arc);
PcbStatus extract_track(const FootprintPlacement& placement, primitives::TrackPrimitive& track);
PcbStatus extract_fill(const FootprintPlacement& placement, primitives::FillPrimitive& fill);
PcbStatus extract_text(const FootprintPlacement& placement, primitives::TextPrimitive& text);
PcbStatus extract_pad(const FootprintPlacement& placement, primitives::PadPrimitive& pad);
// A Via moves only; its layer span stays as stored.
PcbStatus extract_via(const FootprintPlacement& placement, primitives::ViaPrimitive& via);

// A component body stored with a shape-based outline: the Region layout of object id 12, and the
// NUL that may follow its property text.
struct ShapeBasedComponentBody {
  primitives::ShapeBasedRegionPrimitive contour;
  std::string_view property_nul;
  std::uint64_t frame_index = 0;
};
PcbResult<ShapeBasedComponentBody> decode_shape_based_component_body(const PrimitiveFrame& frame,
                                                                     const PcbErrorContext& context,
                                                                     std::uint64_t frame_index);

// A shape-based Region (11) or ComponentBody (12) record in footprint form: its extended outline
// and holes moved, the given layer and property text, its net kept. Bytes of a later generation
// after its holes are refused, since nothing here knows how to move them.
PcbResult<std::string> extract_shape_based_contour(const primitives::ShapeBasedRegionPrimitive& contour,
                                                   primitives::ShapeBasedKind kind, std::uint64_t frame_index,
                                                   const FootprintPlacement& placement,
                                                   const PcbLayer& footprint_layer, std::string_view property_text,
                                                   std::string_view property_nul);

// The body's record in footprint form with the given layer and property text; bytes of a later
// generation after its holes are refused, since nothing here knows how to move them.
PcbResult<std::string> extract_shape_based_component_body(const ShapeBasedComponentBody& body,
                                                          const FootprintPlacement& placement,
                                                          const PcbLayer& footprint_layer,
                                                          std::string_view property_text);

}  // namespace norvex::pcb::extraction
