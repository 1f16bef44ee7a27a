#pragma once

#include "design/errors.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compiled_graph {

inline constexpr std::string_view kGraphValidationPhase = "compiled_schematic_graph_validation";

// The whole-graph check of a finished compiled schematic graph, stage by stage: unique ids with
// source identities, every reference resolving to a row of its kind, pages owned consistently
// by their units, unit occurrences forming a forest through the hierarchy, terminal roles,
// owners and diagnostics, bindings from a parent sheet entry to a child port, and every drawing
// selector naming one target on its own page. The first broken rule is a Contract error of the
// graph's schema; the graph is only read. The rows whose ids and source identities are present
// are handed to `rows`, when given, in runs as they are first read: a graph that passes has
// handed every row once, list after list in the graph's order.
DesignResult<void> validate_compiled_schematic_graph(const CompiledSchematicGraph& graph,
                                                     GraphRowReader* rows = nullptr);

// `error` with the document that the page occurrence `page_ref` of `graph` draws (its page
// definition's source path) before a Contract error's reason, so that a refusal met on a page
// names the file to mend; any other error, or a page that names no document, as it was. It walks
// the rows, so it is for refusals only.
DesignError named_by_page(const CompiledSchematicGraph& graph, std::string_view page_ref, DesignError error);

}  // namespace norvex::design::internal::compiled_graph
