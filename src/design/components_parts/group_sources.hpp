#pragma once

#include <span>
#include <vector>

#include "design/compiled_design/compiled_design.hpp"
#include "design/components_parts/group_parameters.hpp"

namespace norvex::design::components_parts {

// What the multi-part grouping considers of every compiled component, in order: its texts and
// parameters copied, the five built-in parameter names, its pin count (a negative count read as
// 0), its part count plus one (held at the largest signed value rather than wrapping) and its
// current part.
std::vector<ComponentGroupSource> component_builtin_parameters(
    std::span<const compiled_design::CompiledComponentRow> components);

}  // namespace norvex::design::components_parts
