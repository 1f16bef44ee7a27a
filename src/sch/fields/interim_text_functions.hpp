#pragma once

// Decimal field texts and electrical marker pairs, used here until the record core provides them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::sch {

std::optional<double> parse_decimal_text(std::string_view text, bool exponent_allowed);
std::string format_decimal_text(double value);
std::vector<std::string> marker_pairs();
std::vector<std::string> marker_pairs_in_text(std::string_view text);

}  // namespace norvex::sch
