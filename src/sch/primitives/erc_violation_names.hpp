#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace norvex::sch {

// The names of the electrical rules check violations, in their fixed row order; a No-ERC
// marker lists the kinds it suppresses by these names, and a normalised list follows this order.
inline constexpr std::size_t kErcViolationNameCount = 165;
std::span<const std::string_view> erc_violation_names();

// The suppressed violation list of a marker that stores none: 21 names joined by ",".
const std::string& default_suppressed_error_kinds();

}  // namespace norvex::sch
