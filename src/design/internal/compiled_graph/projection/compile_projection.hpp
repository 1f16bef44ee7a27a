#pragma once

#include <cstdint>
#include <span>

#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/budgets.hpp"
#include "design/loaded_sources.hpp"
#include "design/model.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::compiled_graph::projection {

// The projection as a compile runs it once its design rows are complete: the schematic sources
// are read from the loaded design and the graph is named by its project file when it was read
// with one. The bodies are the component bodies the compile admitted, one per placed part of a
// component in one physical document, in the compile's order; the sheet numbers are the
// physical graphics facts by physical document (none when the compile has not gathered them).
DesignResult<GraphProjectionOutput> project_compiled_schematic_graph(const source::LoadedDesign& loaded,
                                                                     const compiled_design::CompiledDesign& design,
                                                                     std::span<const ComponentBody> bodies,
                                                                     std::uint64_t generated_string_bytes_used,
                                                                     const project::DesignLimits& limits,
                                                                     const RealizedPageSheetNumbers* sheet_numbers);

}  // namespace norvex::design::internal::compiled_graph::projection
