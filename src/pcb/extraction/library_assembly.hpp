#pragma once

#include <span>
#include <string>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb::extraction {

struct ExtractedFootprint;
struct PlacedModel;

// The bytes of a footprint library holding the extracted footprints in their order, and the
// embedded models their bodies place. The library starts as the blank library: its catalog,
// component table and model streams are replaced, every footprint storage is added, and
// SectionKeys lists the footprints whose names are too long for a storage name.
PcbResult<std::string> assemble_extracted_library(std::span<const ExtractedFootprint> footprints,
                                                  std::span<const PlacedModel> models);

}  // namespace norvex::pcb::extraction
