#pragma once

#include <string>

#include "design/internal/components_parts/component_rows.hpp"
#include "design/errors.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::assembly_parts {

// The parameter values of one projected component: the parameters it keeps, the values its
// formulas may name (project, hierarchy and sheet parameters, seven built-in values and its own
// parameters, later ones replacing earlier ones of the same name), its formulas evaluated, and
// its display comment, description and value.

using components_parts::ComponentParameters;

struct ComponentParameterValues {
  ComponentParameters authored;
  ComponentParameters evaluated;  // sorted by name and value, repeated directives dropped
  std::string display_comment;
  std::string display_description;
  std::string display_value;
};

// The name of a component kind code: "STANDARD", "MECHANICAL", "GRAPHICAL", "NET_TIE_BOM",
// "NET_TIE_NO_BOM", "STANDARD_NO_BOM", "JUMPER", "UNKNOWN" for any other.
std::string_view component_kind_name(std::int64_t code);

struct ComponentParameterSources {
  const ComponentParameters* project = nullptr;  // none without a project
  const ComponentParameters* hierarchy = nullptr;
  const sources::NamedParameters* sheet = nullptr;  // as the sheet input holds them
};

DesignResult<ComponentParameterValues> evaluate_component_parameters(const local_scalar::LocalComponent& component,
                                                                     const ComponentParameterSources& sources,
                                                                     const project::DesignLimits& limits);

}  // namespace norvex::design::internal::assembly_parts
