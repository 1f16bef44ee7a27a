#include "design/internal/project/design_limits.hpp"
#include "design/internal/compiled_graph/projection/compile_projection.hpp"

#include <optional>
#include <string>
#include <utility>

#include "core/stage_probe.hpp"
#include "design/internal/compiled_graph/projection/graph_projection.hpp"
#include "design/internal/compiled_graph/projection/projection_sources.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

// The graph's lists grew by doubling as the projection walked the design, and a compile keeps
// the graph to its end, beside everything the preparation builds after it: once the projection's
// own indexes are gone, each list gives back its spare room. A list that cannot be moved into a
// tight one keeps its room.
void release_spare_room(CompiledSchematicGraph& graph) {
  const auto tighten = [](auto& rows) { (void)platform::try_allocating([&] { rows.shrink_to_fit(); }); };
  tighten(graph.unit_definitions);
  tighten(graph.page_definitions);
  tighten(graph.unit_occurrences);
  tighten(graph.page_occurrences);
  tighten(graph.hierarchy_occurrences);
  tighten(graph.component_occurrences);
  tighten(graph.local_net_occurrences);
  tighten(graph.terminal_occurrences);
  tighten(graph.hierarchy_terminal_bindings);
  tighten(graph.graphical_artifact_links);
}

}  // namespace

DesignResult<GraphProjectionOutput> project_compiled_schematic_graph(const source::LoadedDesign& loaded,
                                                                     const compiled_design::CompiledDesign& design,
                                                                     std::span<const ComponentBody> bodies,
                                                                     std::uint64_t generated_string_bytes_used,
                                                                     const project::DesignLimits& limits,
                                                                     const RealizedPageSheetNumbers* sheet_numbers) {
  // Limits are refused before any source is read, as the projection itself refuses them first.
  if (auto valid = project::validate_design_limits(limits); !valid) return platform::forward_error(valid);
  auto sources = core::run_stage("graph_sources", [&] { return collect_projection_sources(loaded); });
  if (!sources) return platform::forward_error(sources);
  std::optional<std::string> project_identity;
  if (loaded.project) project_identity = loaded.project->source_identity;
  const GraphProjectionInput input{std::move(project_identity), design, bodies, *sources,
                                   generated_string_bytes_used, limits, sheet_numbers, &*sources};
  auto output = core::run_stage("graph_projection", [&] { return project_compiled_schematic_graph(input); });
  if (output) core::run_stage("graph_spare_room", [&] { release_spare_room(output->graph); });
  return output;
}

}  // namespace norvex::design::internal::compiled_graph::projection
