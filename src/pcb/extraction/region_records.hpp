#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/geometry/footprint_geometry.hpp"

namespace norvex::pcb::primitives {
struct RegionPrimitive;
}

namespace norvex::pcb::extraction {

// A board Region as a footprint Region record: its outline and holes moved into footprint
// coordinates, no net, `properties` in place of its own when given. Bytes after its holes are
// kept only where the move leaves every outline vertex where it was, since no writer is known
// to regenerate them.
PcbResult<std::string> extract_region_record(const primitives::RegionPrimitive& region, std::uint64_t frame_index,
                                             const PcbLayer& footprint_layer,
                                             std::optional<std::string_view> properties,
                                             const FootprintPlacement& placement);

}  // namespace norvex::pcb::extraction
