#pragma once

// The four numbers of the viewBox attribute of an SVG picture embedded in a sheet, read as
// plainly as the drawing code reads them: no exponents, no words, each slot on its own.

#include <array>
#include <string_view>

namespace norvex::schematic {

struct ViewBoxNumber {
  bool present = false;
  float value = 0;  // meaningful only when present
  bool operator==(const ViewBoxNumber&) const = default;
};
// min-x, min-y, width, height.
using ViewBoxNumbers = std::array<ViewBoxNumber, 4>;

// Tokens are split at tab, line feed, form feed, carriage return, space and comma; the first
// four fill the slots. A token of anything but ASCII digits, signs and points, or one that is
// no decimal number (a lone sign or point, two points, an inner sign), leaves its slot absent.
ViewBoxNumbers parse_view_box_numbers(std::string_view text);

}  // namespace norvex::schematic
