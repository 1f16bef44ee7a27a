#pragma once

#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"
#include "pcb/geometry/footprint_geometry.hpp"

namespace norvex::pcb::extraction {

struct BoardModelIndex;

// A component body's property text with its model and texture placement made relative to the
// footprint: the model's 2D offset moved into footprint coordinates, its rotations normalized
// and its Z rotation taken back by the component's rotation (added on the bottom side), the
// checksum and projection written in their footprint form. The result ends with a NUL exactly
// when the input did. With a model index (for a footprint that is kept), a body whose model the
// board embeds is completed from it (name, source, checksum, EMBED) and its placement collected.
PcbResult<std::string> localize_component_body(std::string_view properties, const FootprintPlacement& placement,
                                               BoardModelIndex* models = nullptr);

}  // namespace norvex::pcb::extraction
