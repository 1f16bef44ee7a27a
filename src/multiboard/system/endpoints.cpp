/*
 * Turns each pin of the net graph into one endpoint, in the graph's order, and resolves it on its
 * module's prepared board where it can. Modules are first mapped to boards, then their connectors
 * are paired with the board's, and only then are the pins walked using both maps. A join already
 * marked as failed stays in the list with a reason, while a missing pairing or a resolver error
 * ends the run with no list. Without a document the list is empty.
 */
#include "multiboard/system/endpoints.hpp"

#include <unordered_map>
#include <utility>

#include "design/prepared.hpp"
#include "multiboard/system/composition.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/netlist/child_join_index.hpp"
#include "multiboard/project/system_identity.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/instances.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::system {

namespace {

using mbsdoc::ObjectId;

std::unexpected<SystemCommandError> selection(std::string_view text) {
  return std::unexpected(SystemCommandError{SystemCommandError::Selection{std::string(text)}});
}

// Indexed by the numeric value of child_join->reason, so the order must follow that enum. The last
// text also serves pins with no join and values past the table.
constexpr std::string_view kReasonTexts[] = {"module_unresolved", "child_compile_failed", "component_not_found",
                                             "pin_not_found", "child join unavailable"};

// Keeps a failed pin as data: the endpoint carries the connector ids and the reason, and the run
// goes on, whereas selection() makes the error that stops it.
design::EndpointResolution failed_join(design::PairedConnector ids, std::string_view reason) {
  return design::unresolved_paired_endpoint(ids, design::EndpointReasonKind::PinSource, reason);
}

}  // namespace

SystemCommandResult<std::vector<project::SystemEndpoint>> build_system_endpoints(
    const mbsdoc::MbsDocument* document, std::span<const project::ModuleResolution> resolutions,
    const project::SystemNetGraph& net_graph, std::span<const project::PreparedChildDefinition> children) {
  std::vector<project::SystemEndpoint> endpoints;
  if (document == nullptr) return endpoints;
  const mbsdoc::LogicalGraph& graph = document->graph;

  ChildDefinitionLookup lookup(children);
  std::unordered_map<ObjectId, const project::PreparedChildDefinition*, mbsdoc::ObjectIdHash> definitions;
  for (const project::ModuleResolution& resolution : resolutions) {
    // A module without a resolved path gets no board here. Its pins still receive endpoints, with
    // just the pin and module keys filled.
    if (!resolution.resolved || !resolution.resolved->resolved_path) continue;
    if (const auto found = lookup.find(*resolution.resolved->resolved_path)) {
      // Points into children, which must stay in place for the whole run. If a module is listed
      // twice, the later resolution that finds a board wins.
      definitions.insert_or_assign(resolution.module_id, &children[*found]);
    }
  }

  // Every module with a board is paired before any endpoint is built, so a board whose index
  // fails stops the run whether or not a pin needs it.
  std::unordered_map<ObjectId, netlist::ConnectorPairing, mbsdoc::ObjectIdHash> pairings;
  // The map has no fixed order, but each index failure returns the same text, so the error does
  // not depend on which module is tried first.
  for (const auto& [module_id, definition] : definitions) {
    const mbsdoc::LogicalModule* module = mbsdoc::find_module(*document, module_id);
    // A module absent from the document gets no pairing; if one of its pins reaches the resolving
    // step below, the missing entry ends the run.
    if (module == nullptr) continue;
    auto index = netlist::build_child_join_index("prepared-system", definition->design);
    if (!index) return selection(kPairingUnavailable);
    pairings.emplace(module_id, netlist::pair_module_connectors(module->components, *index));
  }

  // The pins are read in the net graph's order, which is the document's own: when no pin key
  // repeats, row i's document pin is the i-th of the walk and needs no lookup by key text. A
  // module's pins and a connector's pins come in runs, so what belongs to the module or the
  // connector is worked out once per run.
  const std::vector<const mbsdoc::LogicalPin*> walked = mbsdoc::pins_of_unique_keys(graph);
  // The id points into net_graph. Only the previous owner is remembered: for owners A, A, B, A the
  // values are worked out three times, with the same result for A.
  struct OwnerRun {
    const ObjectId* id = nullptr;
    std::string key;
    const project::PreparedChildDefinition* definition = nullptr;
    std::string instance_id;
  } owner;
  struct ConnectorRun {
    std::optional<ObjectId> id;
    const mbsdoc::LogicalComponent* connector = nullptr;
    std::string document_id;
    std::string component_source_id;
  } connector;
  // A pin id may have no parent, so an empty connector.id is a real state. This flag tells it
  // apart from having read no connector yet.
  bool connector_known = false;
  // A board's terminal members indexed by pin, made when its first connector is resolved; two
  // modules of one board share it.
  std::unordered_map<const project::PreparedChildDefinition*, design::PairedConnectorMembers> members;
  // The loop adds exactly one row per pin, so its pushes stay within this reservation. Refused
  // memory comes back as the composition's collection limit error.
  if (auto room = reserve_composition_rows(endpoints, net_graph.pins.size()); !room) {
    return platform::forward_error(room);
  }
  for (std::size_t i = 0; i < net_graph.pins.size(); ++i) {
    const project::NetGraphPin& pin = net_graph.pins[i];
    if (owner.id == nullptr || *owner.id != pin.owner_id) {
      owner.id = &pin.owner_id;
      owner.key = mbsdoc::format_object_id(pin.owner_id);
      const auto definition = definitions.find(pin.owner_id);
      owner.definition = definition == definitions.end() ? nullptr : definition->second;
      // With no board, the previous module's instance_id is left in place; it is read only under
      // the definition check below.
      if (owner.definition != nullptr) owner.instance_id = project::system_identity_uuid("instance", owner.key);
    }
    project::SystemEndpoint endpoint;
    endpoint.pin_key = mbsdoc::format_object_id(pin.pin_id);
    endpoint.module_key = owner.key;
    if (const project::PreparedChildDefinition* definition = owner.definition) {
      endpoint.instance_id = owner.instance_id;
      endpoint.definition_id = definition->definition_identity;
      endpoint.project_path = definition->project_path;

      auto connector_id = mbsdoc::parent_object_id(pin.pin_id);
      if (!connector_known || connector.id != connector_id) {
        connector_known = true;
        connector.connector = connector_id ? mbsdoc::find_component(*document, *connector_id) : nullptr;
        connector.id = std::move(connector_id);
        // When no connector is found, the two texts keep the previous connector's values, so they
        // may be read only after checking connector.connector.
        if (connector.connector != nullptr) {
          connector.document_id =
              netlist::find_parameter_value(connector.connector->parameters, "ParentSourceId").value_or(std::string());
          connector.component_source_id =
              netlist::find_parameter_value(connector.connector->parameters, "SourceId").value_or(std::string());
        }
      }
      // Row i of the walk is used only if its id agrees; otherwise, or when the walk is too short,
      // the pin is looked up by key text.
      const mbsdoc::LogicalPin* record = i < walked.size() && walked[i]->id == pin.pin_id
                                             ? walked[i]
                                             : mbsdoc::find_pin_by_key(graph, endpoint.pin_key);
      // If either is missing, the endpoint keeps its default join and still goes out with its
      // instance and board fields.
      if (connector.connector != nullptr && record != nullptr) {
        design::PairedConnector ids{connector.document_id, connector.component_source_id,
                                    netlist::find_parameter_value(record->parameters, "SourceId").value_or(std::string())};
        if (!pin.child_join) {
          endpoint.join = failed_join(std::move(ids), kReasonTexts[4]);
        } else if (pin.child_join->unresolved) {
          // Reason 2 gives "component_not_found"; 5 or more falls back to the last text instead of
          // reading past the table.
          const auto reason = static_cast<std::size_t>(pin.child_join->reason);
          endpoint.join = failed_join(std::move(ids), kReasonTexts[reason < 5 ? reason : 4]);
        } else {
          // A pin marked as resolved must have both its module and its connector in pairings. If
          // either is absent the whole run stops, rather than giving one failed endpoint.
          const auto pairing = pairings.find(pin.owner_id);
          if (pairing == pairings.end()) return selection(kNoPairedConnectorOwner);
          const auto row = pairing->second.find(*connector.id);
          if (row == pairing->second.end()) return selection(kNoPairedConnectorOwner);
          auto indexed = members.find(definition);
          // The members are built from the design only on a miss, and the iterator is used before
          // another insert could rehash the map.
          if (indexed == members.end()) indexed = members.try_emplace(definition, definition->design).first;
          auto joined = design::resolve_paired_connector_endpoints(definition->design, indexed->second,
                                                                                    ids, row->second);
          if (!joined) return std::unexpected(SystemCommandError::prepared(std::move(joined.error())));
          endpoint.join = std::move(*joined);
        }
      }
    }
    endpoints.push_back(std::move(endpoint));
  }
  return endpoints;
}

}  // namespace norvex::multiboard::system
