/*
 * Turns a finished compiled design into its schematic graph by running the stages in one fixed
 * order over a shared ProjectionContext. The design scope comes first, because preparation takes
 * it; components, local nets and hierarchy links then add to the context's state, each stage
 * reading what the one before returned. Once the links are made, the pages and, if the caller
 * agrees, the sources are let go, and the graph is validated, given its page metadata and
 * measured. Each stage returns a result that is tested before the next one starts, and the output
 * is filled by moving out of the context at the very end.
 */
#include "design/internal/compiled_graph/projection/graph_projection.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/stage_probe.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/compiled_graph/graph_validation.hpp"
#include "design/internal/compiled_graph/projection/finishing.hpp"
#include "design/internal/compiled_graph/projection/preparation.hpp"
#include "design/internal/compiled_graph/projection/projection_steps.hpp"
#include "design/internal/compiled_graph/projection_parts/local_nets.hpp"
#include "design/internal/identity/source/graph_source_identity.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/source_names.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"

namespace norvex::design::internal::compiled_graph::projection {

namespace {

constexpr std::string_view kIdentityPhase = "graph_identity";

DesignError identity_contract(std::string_view reason) {
  return DesignError{DesignError::Contract{kIdentityNamespace, std::string(reason)}};
}

// The text after the last "/" or "\", the whole text without either.
std::string_view last_component(std::string_view path) {
  // "C:\designs\Board.PrjPcb" gives "Board.PrjPcb". A path that ends in a separator, such as
  // "designs/", gives an empty text, which the caller has to refuse.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Lets the sources go. Their lists were made at the start of the compile and are cold by now, so
// the lists of the components some places ahead are fetched while one component's are let go.
void release_sources(std::vector<ProjectionSourceView>& sources) {
  constexpr std::size_t kAhead = 8;
  for (ProjectionSourceView& view : sources) {
    std::vector<SourceComponent>& components = view.components;
    for (std::size_t at = 0; at < components.size(); ++at) {
      // With ten components, steps 0 and 1 fetch the lists of components 8 and 9, and the later
      // steps fetch nothing, so no index passes the end. The fetch is a hint and changes no data.
      if (at + kAhead < components.size()) {
        __builtin_prefetch(components[at + kAhead].pins.data(), 1);
        __builtin_prefetch(components[at + kAhead].owned_records.data(), 1);
      }
      platform::release_room(components[at].pins);
      platform::release_room(components[at].owned_records);
    }
  }
  platform::release_room(sources);
}

}  // namespace

DesignResult<core::JsonValue> graph_design_scope(const std::optional<std::string>& project_identity,
                                                 const compiled_design::CompiledDesign& design,
                                                 const project::DesignLimits& limits) {
  std::string_view name;
  // The first source that is present decides, even if its name turns out empty: a project identity
  // of "designs/" is refused below and does not fall back to the source path. Up to the copy into
  // `portable`, `name` is a view of text owned elsewhere.
  if (project_identity) {
    name = last_component(*project_identity);
  } else if (design.source_path) {
    name = last_component(*design.source_path);
  } else if (!design.logical_documents.empty()) {
    // Taken whole, unlike the two paths above, so folders in a document's file name stay in the
    // scope: "Sub\Top.SchDoc" ends as "sub/top.schdoc".
    name = design.logical_documents.front().file_name;
  } else {
    name = "untitled.SchDoc";
  }
  // Trimming comes before the empty test, so a name of blanks alone is refused as well.
  name = core::trim_unicode_white_space(name);
  if (name.empty()) return std::unexpected(identity_contract("compiled schematic identity requires a source project filename or name"));
  // Counted in bytes, and tested before any room is taken for the copy.
  if (name.size() > limits.generated_string_bytes) {
    return std::unexpected(limit_exceeded(kIdentityPhase, "generated_string_bytes", name.size(), limits.generated_string_bytes));
  }
  std::string portable;
  if (auto room = reserve_items(portable, name.size(), kIdentityPhase, "portable_project_file"); !room) {
    return platform::forward_error(room);
  }
  portable.assign(name);
  // This makes one scope of both separator styles. It matters for a logical document's file name,
  // since the other names hold no separator by now.
  std::ranges::replace(portable, '\\', '/');
  // Lower-casing can lengthen UTF-8 text, so the limit is handed on again although the name has
  // already passed it.
  auto project_file = lowercase_with_limit(portable, kIdentityPhase, "project_file", limits.generated_string_bytes);
  if (!project_file) return platform::forward_error(project_file);
  auto source_cad = simple_lowercase_with_limit("norvex", kIdentityPhase, "source_cad", limits.generated_string_bytes);
  if (!source_cad) return platform::forward_error(source_cad);
  // Checked only: these bytes are counted on a total of their own, not added to the generated text.
  std::uint64_t checked_only = 0;
  const GeneratedTexts identity_texts{checked_only, limits.generated_string_bytes, limits.total_generated_string_bytes,
                                      {kIdentityPhase, "normalized_identity"}};
  // Both texts go on one total: "norvex" and "board.prjpcb" come to 6 + 12 = 18 bytes. The loop
  // has to stand before the moves below, which empty the strings.
  for (const std::string* text : {&*source_cad, &*project_file}) {
    if (auto charged = identity_texts.charge(text->size()); !charged) return platform::forward_error(charged);
  }
  const core::JsonValue raw = core::JsonValue::object({{"source_cad", core::JsonValue::string(std::move(*source_cad))},
                                                       {"project_file", core::JsonValue::string(std::move(*project_file))}});
  auto normalized = identity::source::normalize_graph_source_identity(raw, limits);
  if (!normalized) return platform::forward_error(normalized);
  // The scope goes into the ids of the graph, so an empty object, which would tell no project from
  // another, is refused.
  if (!normalized->is_object() || normalized->as_object().empty()) {
    return std::unexpected(identity_contract("schematic identity design_scope must be a nonempty object"));
  }
  return normalized;
}

DesignResult<GraphProjectionOutput> project_compiled_schematic_graph(const GraphProjectionInput& input) {
  const auto fail = [](DesignError e) { return DesignResult<GraphProjectionOutput>(std::unexpected(std::move(e))); };
  // The limits are checked first because the scope and every later stage rely on them.
  auto limits = project::validate_design_limits(input.limits);
  if (!limits) return fail(std::move(limits.error()));
  auto scope = graph_design_scope(input.project_identity, input.design, input.limits);
  if (!scope) return fail(std::move(scope.error()));
  auto prepared = core::run_stage("graph_preparation", [&] {
    return prepare_graph_projection(input.design, input.limits, input.generated_string_bytes_used, std::move(*scope),
                                    input.sheet_numbers);
  });
  if (!prepared) return fail(std::move(prepared.error()));
  ProjectionContext& context = *prepared;
  // A count equal to the limit passes. The test stands before the component stage, so too many
  // bodies are refused before a row is built for one.
  if (input.bodies.size() > input.limits.component_body_evidence) {
    return fail(limit_exceeded(projection_parts::kGraphProjectionPhase, "component_body_evidence", input.bodies.size(),
                               input.limits.component_body_evidence));
  }
  // The component lookups and the terminal stage's indexes are read by the local nets alone, and
  // go with them.
  auto pages = [&]() -> DesignResult<projection_parts::LocalNetPages> {
    auto components = core::run_stage(
        "graph_components", [&] { return project_component_occurrences(context, input.bodies, input.sources); });
    if (!components) return platform::forward_error(components);
    // Declared after `components`, which it is built from, and so destroyed before it when the
    // lambda returns.
    GraphTerminalStage terminals(*components, input.bodies);
    return core::run_stage(
        "graph_local_nets", [&] { return projection_parts::project_local_nets(context.state, input.design, terminals); });
  }();
  if (!pages) return fail(std::move(pages.error()));
  if (auto linked = core::run_stage("graph_hierarchy_links",
                                    [&] { return project_hierarchy_terminal_links(context, *pages, input.sources); });
      !linked) {
    return fail(std::move(linked.error()));
  }
  // The links were the last to read the net pages and the sources.
  platform::release_room(*pages);
  // A null pointer means the caller keeps its sources. Otherwise the lists are emptied here, and
  // no later stage may read them.
  if (input.spent_sources != nullptr) release_sources(*input.spent_sources);
  // The validation reads every row of the finished graph: the sizes the measure needs are taken
  // from each row then, while it is in cache, rather than in a walk of their own. Nothing after
  // changes a row.
  GraphRowSizes sizes;
  GraphRowsTo size_reader(sizes);
  if (auto valid = core::run_stage(
          "graph_validation", [&] { return validate_compiled_schematic_graph(context.state.graph, &size_reader); });
      !valid) {
    return fail(std::move(valid.error()));
  }
  // The metadata charges its texts to the context, so it has to be made before the measure
  // recounts everything kept.
  auto metadata = core::run_stage("graph_page_metadata", [&] { return project_physical_page_metadata(context); });
  if (!metadata) return fail(std::move(metadata.error()));
  auto total = core::run_stage("graph_measure", [&] {
    return measure_compiled_schematic_graph_a0(context.state, sizes, *metadata, context.realized_page_contexts);
  });
  if (!total) return fail(std::move(total.error()));

  GraphProjectionOutput output;
  output.graph = std::move(context.state.graph);
  output.physical_page_metadata = std::move(*metadata);
  // Two for each realized page, so three pages give 6. The size is read before the next line moves
  // the contexts away.
  output.cross_references = 2 * static_cast<std::uint64_t>(context.realized_page_contexts.size());
  output.realized_page_contexts = std::move(context.realized_page_contexts);
  output.diagnostics = std::move(context.state.diagnostics);
  output.generated_string_bytes = *total;
  return output;
}

}  // namespace norvex::design::internal::compiled_graph::projection
