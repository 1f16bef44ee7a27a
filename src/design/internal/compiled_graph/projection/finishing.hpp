#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "design/internal/compiled_graph/graph_a0_json.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"

namespace norvex::design::internal::compiled_graph::projection {

// One metadata row per realized page, in realization order: the physical facts of its page the
// graph rows do not carry, each row charged as the graph's rows are.
DesignResult<std::vector<json_output::PhysicalPageMetadata>> project_physical_page_metadata(ProjectionContext& context);

// What the measure below reads of each graph row: its part of the length bound and its string
// bytes, taken from every row, once, in the graph's order.
struct GraphRowSizes {
  GraphRowsLengthBound bound;
  projection_parts::GraphStringRecount string_bytes;
  template <class Row>
  void add(std::span<const Row> rows) {
    bound.add(rows);
    string_bytes.add(rows);
  }
};

// The last check of the projection: the graph document and its metadata rows counted (never
// written) against `json_output_bytes`, and the string bytes of everything kept recounted; the
// recount must equal what the row builders charged. Returns the compile's generated text total.
// `rows` are the sizes of the graph's rows as they stand.
DesignResult<std::uint64_t> measure_compiled_schematic_graph_a0(
    const GraphProjectionState& state, const GraphRowSizes& rows,
    std::span<const json_output::PhysicalPageMetadata> metadata,
    std::span<const RealizedPageContext> realized_page_contexts);
// The same, the sizes of the rows taken first.
DesignResult<std::uint64_t> measure_compiled_schematic_graph_a0(
    const GraphProjectionState& state, std::span<const json_output::PhysicalPageMetadata> metadata,
    std::span<const RealizedPageContext> realized_page_contexts);

}  // namespace norvex::design::internal::compiled_graph::projection
