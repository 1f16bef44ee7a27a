#pragma once

#include <string>

#include "pcb/pcb_error.hpp"
#include "pcb/pcblib/authored_footprint.hpp"

namespace norvex::pcb::pcblib {

// The Data stream of an authored footprint: its name record, then one record per primitive in
// list order. Pads, Regions and ComponentBodies are checked before anything else is.
PcbResult<std::string> encode_footprint_primitives(const SourceFreeFootprint& footprint);

// The records of the primitives whose main block this library writer lays out itself.
PcbResult<std::string> write_source_free_arc(const SourceFreeArc& arc);
PcbResult<std::string> write_source_free_track(const SourceFreeTrack& track);
PcbResult<std::string> write_source_free_fill(const SourceFreeFill& fill);
PcbResult<std::string> write_source_free_text(const SourceFreeText& text);

}  // namespace norvex::pcb::pcblib
