#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb::extraction {

// The origin of a placed component from its record's "X" and "Y" (mils, an optional unit of
// the letters m, i, l dropped, a missing key read as 0) in internal units, truncated toward
// zero. A value that is not a number fails with "invalid component placement token"; one
// beyond the i32 range with "wide component placement requires the native transform origin
// extension" (both field "placement"). X is read first.
PcbResult<std::pair<std::int32_t, std::int32_t>> read_component_placement(std::string_view record_text);

// A raw LAYER value naming the bottom or the top side: exactly that word, ASCII case ignored,
// untrimmed.
bool is_bottom_layer_value(std::string_view value);
bool is_top_layer_value(std::string_view value);

}  // namespace norvex::pcb::extraction
