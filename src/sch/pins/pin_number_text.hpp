#pragma once

#include <string>
#include <string_view>

namespace norvex::sch {

// A propagation delay as pins store it: six digits after the point, upper-case 'E' and a
// signed exponent of at least three digits (1.500000E-009); "NaN", "Infinity", "-Infinity".
std::string format_propagation_delay(double value);
// The reading rule of the side stream: an optional sign, "infinity" or "nan" in any case,
// else digits with an optional point and exponent; anything else reads as 0.
double parse_propagation_delay(std::string_view text);

}  // namespace norvex::sch
