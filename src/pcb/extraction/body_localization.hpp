#pragma once

#include <string>
#include <string_view>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb::extraction {

struct FootprintPlacement;

// A component body's property text with its model and texture placement made relative to the
// footprint: the model's 2D offset moved into footprint coordinates, its rotations normalized
// and its Z rotation taken back by the component's rotation (added on the bottom side), the
// checksum and projection written in their footprint form. The result ends with a NUL exactly
// when the input did.
PcbResult<std::string> localize_component_body(std::string_view properties, const FootprintPlacement& placement);

}  // namespace norvex::pcb::extraction
