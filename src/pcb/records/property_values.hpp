#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pcb/pcb_error.hpp"

namespace norvex::pcb {

// Typed readers of property values. Each gives the value or nothing and never says why: the
// caller decides what a missing value means. Unless noted they read the stored code-page bytes.

// "true" or "false" in any ASCII case, after the value trim.
std::optional<bool> parse_property_bool(std::string_view bytes);
// An optional sign, then "$" or "0x" hexadecimal or decimal digits; no blanks (callers trim);
// the magnitude is at most 2^63 - 1.
std::optional<std::int64_t> parse_property_integer(std::string_view bytes);
// Decimal digits without a leading zero (except "0" itself), at most 4294967295.
std::optional<std::uint32_t> parse_canonical_u32(std::string_view bytes);

// The decimal float grammar shared by every float reader: an optional sign, then digits with an
// optional point and fraction and an optional exponent, or "inf", "infinity", "nan" in any
// case; nothing else. Out-of-range magnitudes give an infinity or a zero of the same sign.
std::optional<double> parse_decimal_float(std::string_view text);

// After the value trim; infinities and NaN are returned as they are.
std::optional<double> parse_property_float(std::string_view bytes);
// A number of internal units, or of mils with a "mil" suffix, rounded half to even to a whole
// number of units; nothing when not finite.
std::optional<double> parse_property_coord(std::string_view bytes);
// A number of mils, with or without a "mil" suffix, as u32 internal units.
std::optional<std::uint32_t> parse_mil_length(std::string_view bytes);
// A length in mils as internal units, rounded half to even; fails for NaN, infinite or
// negative input and for results above the u32 range.
PcbResult<std::uint32_t> pcb_length_from_mils(double mils);
// ASCII text whose "_" stand only between two digits; only finite results.
std::optional<double> parse_float_with_separators(std::string_view text);

// The readers below take decoded UTF-8 text. Their white space is the White_Space characters
// and the information separators U+001C to U+001F.
std::string_view trim_number_white_space(std::string_view text);
// Every NUL removed, white space trimmed, then read with separators.
std::optional<double> parse_lenient_float(std::string_view text);
// White space trimmed, decimal digits of any script read as ASCII digits, "_" between two
// digits dropped, "infinity" in any case; infinities and NaN are returned as they are.
std::optional<double> parse_board_region_float(std::string_view text);

}  // namespace norvex::pcb
