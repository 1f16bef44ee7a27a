#pragma once

#include <cstdint>
#include <span>

#include "pcb/extraction/companion_carrying.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/geometry/footprint_geometry.hpp"

namespace norvex::pcb::extraction {

struct PadCustomShapes;
struct OwnedPrimitiveRef;
struct ExtractedFootprint;
class SourceIndexMap;

// Writes the Regions of one placed component into its footprint, after its Pads, Tracks, Arcs,
// Vias, Texts and Fills. The component's Regions are taken (a copy of a Pad's custom shape on a
// layer the Pad has no shape on is left out), or, when it has none, its shape-based Regions;
// every custom shape of its Pads is added when the component does not own it, and a Region
// drawing one is rewritten with the shape in footprint form. Each custom shape on copper gets a
// mask record in the footprint's extended primitive information, and its (output index, "MASK")
// joins `generated_targets`. Written Regions are recorded in `source_indices`. The placement
// supplies the mirrored flag and the board's layer pairs. On error what was appended stays, and
// the footprint is to be dropped.
PcbStatus extract_footprint_regions(const PadCustomShapes& shapes, std::uint16_t component_index,
                                    std::span<const OwnedPrimitiveRef> references,
                                    const FootprintPlacement& placement, ExtractedFootprint& footprint,
                                    SourceIndexMap& source_indices, ExtendedInformationKeys& generated_targets);

}  // namespace norvex::pcb::extraction
