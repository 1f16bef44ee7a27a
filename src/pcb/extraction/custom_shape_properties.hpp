#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcb/layers/layers.hpp"
#include "pcb/pcb_error.hpp"
#include "pcb/geometry/footprint_geometry.hpp"

namespace norvex::pcb::extraction {

// The property text of a Region that draws a Pad's custom shape, in footprint form.
// `properties` is the text to rewrite (an earlier rewrite or the Region's own), `own_properties`
// the Region's stored text. With the shape-based outline of the same layer, on copper or when
// that outline has an arc, the shape is written as MAINCONTOURVERTEXCOUNT and KIND/VX/VY/CX/CY/
// SA/EA/R keys per vertex in footprint coordinates. On copper PADINDEX becomes the Pad's
// 1-based number in the footprint; elsewhere it goes with the shape keys. V7_LAYER names the
// footprint layer and ISSHAPEBASED is TRUE. The pairs are joined without a leading "|", with a
// final NUL only when the Region's own text ended in one.
PcbResult<std::string> custom_shape_region_properties(std::string_view properties, std::string_view own_properties,
                                                      std::optional<std::string_view> shape_outline,
                                                      const PcbLayer& footprint_layer, std::uint64_t pad_number,
                                                      const FootprintPlacement& placement);

}  // namespace norvex::pcb::extraction
