#pragma once

#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "design/model.hpp"

namespace norvex::design::internal::compiled_design {

inline constexpr std::string_view kParameterIndexAllocation = "failed to allocate component parameter index";
inline constexpr std::string_view kParameterListAllocation = "failed to allocate component parameters";

// One pair per distinct name (compared byte for byte, so case matters), at the place the name
// first occurs, with the value of its last occurrence: the one rule every product that lists a
// component's parameters follows. Fails only for want of memory, with one of the two texts above.
std::expected<std::vector<ParameterPair>, std::string_view> dedupe_component_parameters(
    std::span<const ComponentParameter> parameters);

}  // namespace norvex::design::internal::compiled_design
