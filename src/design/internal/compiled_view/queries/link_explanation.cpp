/*
 * Explains a system link by following stored source keys to its cable, its logical connection and
 * its pins, and from each pin down to the child terminal and net it is bound to.
 * `explain_system_link` calls `explain_link_endpoint` for each present endpoint, which in turn
 * calls `summarize_child_net` when the terminal lies on a net of a Design child. References stored
 * relative to a definition are returned with the instance path in front, so that they name one
 * placement. The caller's indexes turn keys into positions in the source's rows.
 */
#include "design/internal/compiled_view/queries/link_explanation.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "core/checked_reserve.hpp"
#include "core/overloaded.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/validation/definition_scopes.hpp"
#include "platform/forward_error.hpp"
#include "design/views.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

namespace jo = json_output;

}  // namespace

std::vector<std::string> placed_path(std::span<const std::string> instance_path) {
  return {instance_path.begin(), instance_path.end()};
}

std::string source_occurrence_text(const jo::SourceOccurrence& source) { return compilation::row_key_text(source); }

// An exact net is known only by its reference within the definition, so the instance path is added
// to it; the other bindings name no net to place and pass through unchanged.
QueryNetBinding explain_net_binding(std::span<const std::string> instance_path, const jo::NetBinding& binding) {
  return std::visit(core::Overloaded{[&](const jo::ExactNet& exact) -> QueryNetBinding {
                                       return ExactNetOccurrence{{placed_path(instance_path), exact.net_ref}};
                                     },
                                     [](const auto& other) -> QueryNetBinding { return other; }},
                    binding);
}

// `definition` must be the one `occurrence.instance_path` leads to and must have a Design source:
// the source is read without a check, and the naming row is looked up by the bare net reference.
GraphContractResult<ChildNetSummary> summarize_child_net(const compilation::ValidatedCompiledView& view,
                                                         QueryIndexes& indexes, const jo::NetOccurrence& occurrence,
                                                         std::size_t definition) {
  const auto& source = std::get<jo::DesignSource>(*view.view.definitions[definition].source);
  const QueryDesignIndex& index = indexes.design(definition);
  const auto naming = index.naming.find(occurrence.net_ref);
  // Each net summarized needs a naming row; its absence is a failure and not an empty naming.
  if (!naming) return compile_errors::relationship_failure("net naming row unavailable");
  ChildNetSummary summary;
  summary.naming_complete = index.naming_complete(occurrence.net_ref);
  summary.target = occurrence;
  summary.project_path = source.project_path;
  const auto resolved = resolve_net_occurrence(view, occurrence);
  if (!resolved) return platform::forward_error(resolved);
  summary.name = resolved->net->name;
  const jo::DesignNetNaming& row = source.net_naming[*naming];
  summary.naming = {row.auto_named, row.aliases, row.original_name, row.override_name, row.origin};
  return summary;
}

// `system_definition` must have a System source, and `instance_path` must be the path of that
// system, since child paths are built by extending it.
GraphContractResult<EndpointExplanation> explain_link_endpoint(const compilation::ValidatedCompiledView& view,
                                                               QueryIndexes& indexes,
                                                               std::span<const std::string> instance_path,
                                                               std::size_t system_definition, const jo::SystemPin& pin) {
  const auto& source = std::get<jo::SystemSource>(*view.view.definitions[system_definition].source);
  const QuerySystemIndex& index = indexes.system(system_definition);
  EndpointExplanation out;
  if (pin.entry_source_key) {
    // A key without a matching entry leaves the connector unset and the endpoint is still
    // explained; the same goes for the module below.
    if (const auto entry = index.entries.find(system_key_text(*pin.entry_source_key))) {
      out.connector = source.entries[*entry].designator;
    }
  }
  if (const auto* module = index.modules.find(pin.source_key)) out.module = module->designator;
  if (const auto* exact = std::get_if<jo::ExactChildTerminal>(&pin.child_binding)) {
    std::vector<std::string> child_path = placed_path(instance_path);
    // The target's path is relative to the system, so it is appended: a system at {"a"} with a
    // target at {"b", "c"} gives {"a", "b", "c"}, resolved from the root.
    child_path.insert(child_path.end(), exact->target.instance_path.begin(), exact->target.instance_path.end());
    const auto child = resolve_instance_path(view, child_path);
    if (!child) return platform::forward_error(child);
    const jo::CompiledDefinition& definition = view.view.definitions[*child];
    const std::string& terminal = exact->target.terminal_ref;
    const auto position = view.rows(*child).terminals.find(terminal);
    if (!position) return compile_errors::relationship_failure("terminal unavailable in definition scope");
    // A terminal on no net, or a child without a Design source, leaves `child_net` unset, and the
    // exact terminal is still reported.
    const auto net = view.net_index[*child].first_net_of_terminal(*position);
    if (net && definition.source && std::holds_alternative<jo::DesignSource>(*definition.source)) {
      // `child_path` is copied here because the terminal binding below still needs it.
      auto summary = summarize_child_net(view, indexes, {child_path, definition.nets[*net].id}, *child);
      if (!summary) return platform::forward_error(summary);
      out.child_net = std::move(*summary);
    }
    out.child_binding = ExactTerminalOccurrence{{std::move(child_path), terminal}};
  } else {
    // The exact alternative was taken by the branch above, so its arm here is never reached; it is
    // present because `std::visit` must have a result for every alternative.
    out.child_binding = std::visit(
        core::Overloaded{[](const jo::ExactChildTerminal&) -> QueryTerminalBinding { return jo::Unresolved{}; },
                         [](const auto& other) -> QueryTerminalBinding { return other; }},
        pin.child_binding);
  }
  out.source = {placed_path(instance_path), pin.source_key};
  out.pin_number = pin.pin_number;
  out.pin_name = pin.pin_name;
  out.snapshot_name = pin.snapshot_name;
  out.resolved_snapshot_name = pin.resolved_snapshot_name;
  out.system_net_binding = explain_net_binding(instance_path, pin.system_net_binding);
  return out;
}

// Endpoints keep the order of the link. A missing cable, connection or pin fails the whole
// explanation, as does any endpoint that cannot be explained.
GraphContractResult<LinkExplanation> explain_system_link(const compilation::ValidatedCompiledView& view,
                                                         QueryIndexes& indexes, std::span<const std::string> instance_path,
                                                         std::size_t system_definition, const jo::SystemLink& link) {
  const auto& source = std::get<jo::SystemSource>(*view.view.definitions[system_definition].source);
  const QuerySystemIndex& index = indexes.system(system_definition);
  const auto physical = index.physical_connections.find(system_key_text(link.physical_connection_source_key));
  if (!physical) return compile_errors::relationship_failure("link physical connection unavailable");
  const jo::PhysicalConnection& cable = source.physical_connections[*physical];
  // The link names only its cable; the logical connection, which gives the designator, is reached
  // through the cable's own key.
  const auto connection = index.connections.find(system_key_text(cable.connection_source_key));
  if (!connection) return compile_errors::relationship_failure("logical connection unavailable");
  const jo::SystemConnection& logical = source.connections[*connection];

  LinkExplanation out;
  core::reserve_bounded(out.endpoints, link.endpoints.size());
  for (const jo::LinkEndpoint& endpoint : link.endpoints) {
    if (const auto* present = std::get_if<jo::PresentEndpoint>(&endpoint)) {
      const auto pin = index.pins.find(system_key_text(present->source_key));
      if (!pin) return compile_errors::relationship_failure("link pin unavailable");
      auto explained = explain_link_endpoint(view, indexes, instance_path, system_definition, source.pins[*pin]);
      if (!explained) return platform::forward_error(explained);
      out.endpoints.push_back(PresentEndpointExplanation{std::move(*explained)});
      continue;
    }
    // Only endpoints without a pin get here and they are passed on as they are. The arm for a
    // present endpoint just completes the visit, since those were handled above.
    out.endpoints.push_back(std::visit(
        core::Overloaded{[](const jo::PresentEndpoint&) -> ExplainedLinkEndpoint { return jo::NoPinEndpoint{}; },
                         [](const auto& other) -> ExplainedLinkEndpoint { return other; }},
        endpoint));
  }
  out.source = {placed_path(instance_path), link.source_key};
  out.connection_source = {placed_path(instance_path), logical.source_key};
  out.connection_designator = logical.designator;
  out.defined_name = link.defined_name;
  out.derived_name = link.derived_name;
  // The defined name wins over the derived one: "A" and "B" give "A", and without a defined name
  // the result is "B". With neither, the effective name is absent too.
  out.effective_name = link.defined_name ? link.defined_name : link.derived_name;
  out.system_net_binding = explain_net_binding(instance_path, link.system_net_binding);
  return out;
}

}  // namespace norvex::design::internal::compiled_view
