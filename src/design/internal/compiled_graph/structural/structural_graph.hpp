#pragma once

// The structural graph's own checks and lookups, for the stages that check or walk a graph the
// gate admitted; the graph itself and its gate are the compilation's door.

#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design/errors.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_rows.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::compiled_graph {

// The checks alone, on a graph whose text already passed.
compile_errors::GraphContractResult<IndexedStructuralGraph> check_structural_graph_c0(
    StructuralGraphC0 graph, const project::ContractLimits& limits);

// The definition of that id, or "definition scope unavailable".
compile_errors::GraphContractResult<const StructuralDefinition*> find_structural_definition(
    const IndexedStructuralGraph& graph, std::string_view id);

// The definition the first instance of that id instantiates, or "composite instance path
// unavailable" for a missing or leaf instance.
compile_errors::GraphContractResult<std::string_view> resolve_composite_instance(
    const std::vector<json_output::StructuralInstance>& instances, std::string_view id);

}  // namespace norvex::design::internal::compiled_graph
