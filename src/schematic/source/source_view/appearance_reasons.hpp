#pragma once

// The appearance refusals that the native import keeps as one slot's result and goes on: a
// font, frame, transform or measurement of one item that cannot be drawn exactly.

#include <string_view>

namespace norvex::schematic {

// Whether the text equals one of the listed reasons, byte for byte.
bool is_listed_appearance_reason(std::string_view reason);

}  // namespace norvex::schematic
