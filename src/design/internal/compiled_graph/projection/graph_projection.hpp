#pragma once

#include <optional>
#include <string_view>

#include "core/json.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"

namespace norvex::design::internal::compiled_graph::projection {

// The stage that ends every compile: the finished compiled design becomes its compiled
// schematic graph. The graph's design scope is fixed from the project's file name, the rows are
// built in a fixed order over one projection state (definitions, occurrences and hierarchy,
// components with their drawings, local nets with their terminals and drawn elements, hierarchy
// terminal bindings), the graph is validated, its page metadata attached, and the product
// measured and recounted against what every row builder charged. The first error ends it and
// nothing of it remains.
DesignResult<GraphProjectionOutput> project_compiled_schematic_graph(const GraphProjectionInput& input);

// The design scope of every id of the graph: {"project_file", "source_cad"} from the project's
// file name (else the design's source path, its first logical document's file name or
// "untitled.SchDoc"), normalised.
DesignResult<core::JsonValue> graph_design_scope(const std::optional<std::string>& project_identity,
                                                 const compiled_design::CompiledDesign& design,
                                                 const project::DesignLimits& limits);

}  // namespace norvex::design::internal::compiled_graph::projection
