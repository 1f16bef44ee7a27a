#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/case_mapping.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "pcb/records/text_codec.hpp"

namespace norvex::pcb {

// The fixed text forms of numbers written into property text.

// The shortest text that reads back as the same double: plain with at least one fraction
// digit for zero and 1e-4 <= |x| < 1e16 ("12.5", "1.0", "-0.0"), otherwise exponent form with a
// signed exponent of at least two digits ("1e+16", "1.5e-07"); "nan", "inf", "-inf".
std::string format_authoring_float(double x);
// A coordinate of internal units (1/10000 mil) in mils: "12.5mil", "1mil", "-0.0005mil".
std::string format_coord_mil(std::int32_t units);
// A blank for a clear sign bit, 15 significant digits and a signed four-digit exponent:
// " 9.00000000000000E+0001". For finite values.
std::string format_exponent_float(double x);
// The shortest round-trip text in positional notation, never with an exponent ("0.001",
// "1000000000000000000000"); a negative zero is "0".
std::string format_plain_decimal(double x);

// Full case folding of Unicode 10.0 (no Turkic mappings), the form the footprint-library
// writer compares names in.
using core::case_fold_text;

// The first pair whose key is "FOOTPRINTDESCRIPTION", respectively "HEIGHT", ignoring ASCII case.
const std::pair<std::string, std::string>* footprint_description_property(const PropertyPairs& pairs);
const std::pair<std::string, std::string>* height_property(const PropertyPairs& pairs);

// Appends "{prefix}{name}={value}" for each entry, in order.
void append_prefixed_fields(std::vector<std::string>& lines, std::string_view prefix,
                            std::span<const std::pair<std::string_view, std::string_view>> entries);

}  // namespace norvex::pcb
