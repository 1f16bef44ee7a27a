#pragma once

#include <string_view>
#include <vector>

#include "design/compile_errors/compile_errors.hpp"
#include "design/json_output/compilation_row_types.hpp"
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::compiled_view {

inline constexpr std::string_view kNetLacksNamingFacts = "source-bearing net lacks naming facts";

// A compilation definition as the compiled view holds it: its structural rows without their
// components, pins and naming, and its source. A design source becomes the view's design
// source: components and terminal pins named, the compile context, the net naming of every net
// (a net without naming facts fails the conversion) and the compiled schematic graph of its
// fields, bindings, naming gaps, first page per physical document and schematic issues. A
// system source is copied whole.
compile_errors::GraphContractResult<json_output::CompiledDefinition> view_definition_from_compilation(
    const json_output::CompilationDefinition& definition);

// Every definition in order; the first that cannot be converted ends it with its error.
compile_errors::GraphContractResult<std::vector<json_output::CompiledDefinition>> view_definitions_from_compilation(
    const std::vector<json_output::CompilationDefinition>& definitions);

}  // namespace norvex::design::compiled_view
