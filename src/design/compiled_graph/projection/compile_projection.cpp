/*
 * Prepares the input of the graph projection from a loaded design and runs it. The limits are
 * checked first, then the sources are collected, and a failure in either step is returned at once
 * as this function's own error.
 */
#include "design/compiled_graph/projection/compile_projection.hpp"

#include <optional>
#include <string>
#include <utility>

#include "design/compiled_graph/projection/graph_projection.hpp"
#include "design/compiled_graph/projection/projection_sources.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_graph::projection {

DesignResult<GraphProjectionOutput> project_compiled_schematic_graph(const source::LoadedDesign& loaded,
                                                                     const compiled_design::CompiledDesign& design,
                                                                     std::span<const ComponentBody> bodies,
                                                                     std::uint64_t generated_string_bytes_used,
                                                                     const project::DesignLimits& limits,
                                                                     const RealizedPageSheetNumbers* sheet_numbers) {
  // Limits are refused before any source is read, as the projection itself refuses them first.
  if (auto valid = project::validate_design_limits(limits); !valid) return platform::forward_error(valid);
  // Kept as a local so that the sources last until the projection below has returned.
  auto sources = collect_projection_sources(loaded);
  if (!sources) return platform::forward_error(sources);
  std::optional<std::string> project_identity;
  // Without a project the identity stays nullopt, which differs from a project whose identity is
  // an empty string.
  if (loaded.project) project_identity = loaded.project->source_identity;
  // The values are matched by position, so their order must follow the declaration of the input
  // type.
  const GraphProjectionInput input{std::move(project_identity), design, bodies, *sources,
                                   generated_string_bytes_used, limits, sheet_numbers};
  // This picks the overload that takes the gathered input, so it is not a recursive call.
  return project_compiled_schematic_graph(input);
}

}  // namespace norvex::design::compiled_graph::projection
