#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace norvex::sch {

// The electrical marker codes, in the order in which their pairs are generated (the order is
// part of the stored format).
inline constexpr std::array<std::string_view, 17> kElectricalMarkerCodes = {
    "PNI", "PNB", "PNO", "PNC", "PNP", "PNZ", "PNE", "PNR", "PTI",
    "PTO", "PTB", "PTU", "SEI", "SEO", "SEB", "SEU", "UNC"};

// Every pair "FIRST_SECOND" with the first code never later in the list than the second,
// ordered by the first code, then the second: 153 pairs.
const std::vector<std::string>& marker_pairs();
// The pairs the text mentions, in either order and any letter case, each once, in list order.
std::vector<std::string> marker_pairs_in_text(std::string_view text);

}  // namespace norvex::sch
