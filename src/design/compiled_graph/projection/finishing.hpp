#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "design/compiled_graph/projection/projection_context.hpp"

namespace norvex::design::compiled_graph::projection {

// One metadata row per realized page, in realization order: the physical facts of its page the
// graph rows do not carry, each row charged as the graph's rows are.
DesignResult<std::vector<json_output::PhysicalPageMetadata>> project_physical_page_metadata(ProjectionContext& context);

// The last check of the projection: the graph document and its metadata rows counted (never
// written) against `json_output_bytes`, and the string bytes of everything kept recounted; the
// recount must equal what the row builders charged. Returns the compile's generated text total.
DesignResult<std::uint64_t> measure_compiled_schematic_graph_a0(
    const GraphProjectionState& state, std::span<const json_output::PhysicalPageMetadata> metadata,
    std::span<const RealizedPageContext> realized_page_contexts);

}  // namespace norvex::design::compiled_graph::projection
