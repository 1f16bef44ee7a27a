#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "design/internal/components_parts/component_rows.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::assembly_parts {

using components_parts::ComponentCollapse;
using components_parts::ComponentParameters;
using components_parts::ComponentPartRow;

// The parts of one multipart component, placed as separate part rows, become one component:
// parts join the first group of their designator and design item that does not hold their part
// id yet (a repeated part id starts another component), the group gets one collapsed row with
// merged parameters and diagnostics, and its parts are split by physical document into physical
// component interfaces. The input rows are consumed either way.
//
// `texts`: Copied, each interface holds copies of its ten field texts and of its parameters;
// Counted, for a caller that reads of an interface only its parts and byte count, the texts and
// the parameters are charged exactly as the copies would be (same order, same ceilings, same
// refusals, the same bytes given back for a repeated directive) and the fields and parameters
// left empty.
enum class InterfaceTexts : std::uint8_t { Copied, Counted };
DesignResult<ComponentCollapse> collapse_component_parts(std::vector<ComponentPartRow> rows,
                                                         const project::DesignLimits& limits,
                                                         InterfaceTexts texts = InterfaceTexts::Copied);

// The parameters a design uses as directives, the only ones a component may carry twice:
// "Rule", "ClassName", "CompClassName", "DifferentialPair", "DifferentialPairClassName", letter
// case ignored.
bool is_directive_parameter_name(std::string_view name);

// The parameters in their order, with each directive whose name and value (letter case ignored)
// came before left out; other parameters all stay.
DesignResult<ComponentParameters> dedupe_component_directives(ComponentParameters parameters,
                                                              std::uint64_t key_byte_limit);
DesignResult<std::vector<compiled_design::ParameterPair>> dedupe_component_directives(
    std::vector<compiled_design::ParameterPair> parameters, std::uint64_t key_byte_limit);

// The annotation path rule: "first\second", the first alone when the second is empty, and
// "\second" when the first is.
std::string join_with_backslash(std::string_view first, std::string_view second);

}  // namespace norvex::design::internal::assembly_parts
