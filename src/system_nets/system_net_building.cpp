/*
 * Turns a prepared System into one inspection, or into a single error when a step fails. The build
 * walks the root definition's nets first, resolving each member to a board label, a board net and
 * a pin count. It then collects the intermediary pins, since the grouping of unjoined endpoints
 * and the count of pins without an owner both depend on that set. The coverage diagnostics come
 * last because they report that count. Many lookups hold string views and pointers into the System
 * and the graph, so both must stay alive and unchanged while a build runs.
 */
#include "system_nets/system_net_building.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "design/views.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/accessors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::system_nets {

namespace fs = std::filesystem;
using multiboard::mbsdoc::LogicalGraph;
using multiboard::mbsdoc::ObjectId;
using multiboard::project::PreparedChildDefinition;
using multiboard::project::PreparedSystem;
using multiboard::project::SystemEndpoint;

namespace {

using multiboard::system::SystemCommandError;
using multiboard::system::SystemCommandResult;

// A refusal of the inspection's own, told as its fixed text.
std::unexpected<SystemCommandError> refused(std::string_view text) {
  return std::unexpected(SystemCommandError{SystemCommandError::Selection{std::string(text)}});
}

// The first endpoint of each pin key: the lookups of one inspection ask per pin, and a scan of
// every endpoint per pin grows with the square of the System.
std::unordered_map<std::string_view, const SystemEndpoint*> endpoints_by_pin(const PreparedSystem& system) {
  // Keys and values borrow from system.endpoints, so the index is good only while that list is
  // left alone. try_emplace keeps the earlier endpoint when two share a pin key.
  std::unordered_map<std::string_view, const SystemEndpoint*> index;
  core::reserve_bounded(index, system.endpoints.size());
  for (const SystemEndpoint& endpoint : system.endpoints) index.try_emplace(endpoint.pin_key, &endpoint);
  return index;
}

// The designator of the component that owns a logical pin, when there is one.
const std::optional<std::string>* owning_component_designator(const LogicalGraph& graph, const ObjectId& pin_id) {
  // A non-null result always points at an optional that holds a value, which is why callers
  // dereference it twice without a further check.
  const auto* component = owning_connector(graph, pin_id);
  if (component == nullptr || !component->designator) return nullptr;
  return &component->designator;
}

// Works in one pass and never rescans what it has inserted, so a replacement that contains the
// searched text does not loop. With from "a1" and to "X", "a1 b a1" becomes "X b X".
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // An empty search text is found at every position without moving start forward, so the loop
  // below would never end.
  if (from.empty()) return;
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  // Each match moves start past a non-empty text, so zero here means that nothing was found and
  // the text can stay as it is.
  if (start == 0) return;
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

// What the root System source says of its pins and connections in the System document: per
// owner path, how many pin records there are (with the first) and how many connection records.
struct SystemSourceRecords {
  // The pointer is the first record seen for the path and borrows from the indexed source. The
  // count lets a caller tell a unique record from an ambiguous one.
  std::map<std::vector<std::int32_t>, std::pair<std::size_t, const design::SystemPin*>> pins;
  std::map<std::vector<std::int32_t>, std::size_t> connections;
};

// The maps start out without entries, and a path gets one only when a record of the right kind and
// document is met. A path that is absent therefore means no record, not a count of zero.
SystemSourceRecords index_system_source(const design::SystemSource& source, const fs::path& document_path) {
  SystemSourceRecords records;
  for (const design::SystemPin& pin : source.pins) {
    const design::SystemSourceKey& key = pin.source_key;
    // Paths are compared element by element as written, without asking the file system, so "a/./b"
    // and "a/b" count as different documents.
    if (key.object_kind != design::SystemObjectKind::Pin || fs::path(key.document_path) != document_path) continue;
    auto& [count, first] = records.pins[key.owner_path];
    // A new entry starts at zero, so only the first record sets the pointer; later ones just raise
    // the count.
    if (count++ == 0) first = &pin;
  }
  for (const design::SystemConnection& connection : source.connections) {
    const design::SystemSourceKey& key = connection.source_key;
    if (key.object_kind != design::SystemObjectKind::Connection || fs::path(key.document_path) != document_path) continue;
    ++records.connections[key.owner_path];
  }
  return records;
}

}  // namespace

// Only "/" separates names. "boards/main.v2.prj" gives "main.v2", ".hidden" stays ".hidden", and a
// path that ends in "/" gives an empty stem.
std::string file_stem_text(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
  return core::utf8_lossy(name);
}

// With the designator "J1" and the project path "boards/main.prj" the label is "J1 / main";
// without a designator it is "main".
SystemCommandResult<std::string> board_instance_label(std::span<const PreparedChildDefinition> children,
                                                      std::string_view definition_id,
                                                      const std::optional<std::string>& designator) {
  const PreparedChildDefinition* child = prepared_board(children, definition_id);
  if (child == nullptr) return refused(multiboard::system::kPreparedDefinitionUnavailable);
  // A path ending in ".." names no file: its stem is empty.
  const std::string& text = child->project_path.native();
  // Without this case the stem of ".." would be ".", because its last dot is not the leading one
  // and only the text from that dot on is cut.
  std::string stem = text.ends_with("/..") || text == ".." ? std::string() : file_stem_text(text);
  if (!designator) return stem;
  return *designator + " / " + stem;
}

// A pin is admitted only when the graph, its endpoint, the System source and the composition all
// agree on it. Any doubt about a single pin leaves it out without an error, and the caller then
// treats it like any other endpoint. The one refusal is a compiled root that cannot be found.
SystemCommandResult<IntermediaryPinSet> collect_intermediary_pins(const PreparedSystem& system, const LogicalGraph* graph,
                                                                  const std::optional<fs::path>& system_document_path) {
  IntermediaryPinSet set;
  const auto& pins = system.net_graph.pins;
  if (pins.empty() || graph == nullptr) return set;
  // Runs parallel to pins: the key at index i belongs to pin i, and the second loop relies on that
  // to avoid formatting the owner ids again.
  std::vector<std::string> owner_keys;
  core::reserve_bounded(owner_keys, pins.size());
  bool any_connection_pin = false;
  for (const auto& pin : pins) {
    owner_keys.push_back(multiboard::mbsdoc::format_object_id(pin.owner_id));
    any_connection_pin = any_connection_pin || multiboard::mbsdoc::find_connection_by_key(*graph, owner_keys.back());
  }
  // Leaving here, before the root is looked up, means that a System with no pins owned by
  // connections cannot fail over a missing compiled root.
  if (!any_connection_pin) return set;
  const auto& view = system.compiled_view.view;
  const auto root = std::ranges::find(view.definitions, view.root_definition_ref, &design::CompiledDefinition::id);
  if (root == view.definitions.end()) return refused("System compiled root unavailable");
  if (!system_document_path || !root->source || !std::holds_alternative<design::SystemSource>(*root->source)) return set;
  const SystemSourceRecords records = index_system_source(std::get<design::SystemSource>(*root->source), *system_document_path);
  const auto endpoints = endpoints_by_pin(system);

  for (std::size_t i = 0; i < pins.size(); ++i) {
    const auto& pin = pins[i];
    if (!multiboard::mbsdoc::find_connection_by_key(*graph, owner_keys[i])) continue;
    std::string key = multiboard::mbsdoc::format_object_id(pin.pin_id);
    if (multiboard::mbsdoc::find_pin_by_key(*graph, key) == nullptr) continue;
    const auto endpoint = endpoints.find(key);
    if (endpoint == endpoints.end()) continue;
    const SystemEndpoint& e = *endpoint->second;
    // An intermediary pin belongs to the System alone, so an endpoint with any tie to a child
    // board (terminal, instance, definition or project path) is passed over.
    if (*multiboard::project::endpoint_child_terminal(e) || e.instance_id || e.definition_id || e.project_path) continue;
    const auto record = records.pins.find(pin.pin_id.id_path.to_vector());
    // Two records for the same path would make the binding below ambiguous, so exactly one is
    // required, here for the pin and below for its connection.
    if (record == records.pins.end() || record->second.first != 1) continue;
    const auto connections = records.connections.find(pin.owner_id.id_path.to_vector());
    if (connections == records.connections.end() || connections->second != 1) continue;
    const design::SystemPin& source_pin = *record->second.second;
    const auto* exact = std::get_if<design::ExactNet>(&source_pin.system_net_binding);
    // The source must state both things outright: that a child binding does not apply to this pin,
    // and which system net it is on.
    if (!std::holds_alternative<design::NotApplicable>(source_pin.child_binding) || exact == nullptr) continue;
    // The endpoint is known (looked up above), so its system net is the composition's entry.
    const auto net = system.composition.pin_nets.find(key);
    // The net named by the source must also be the one the composition gave this pin. The key is
    // moved into the set only after this, its last lookup.
    if (net == nullptr || *net != exact->net_ref) continue;
    set.insert(std::move(key));
  }
  return set;
}

namespace {

struct CoverageInputs {
  const PreparedSystem& system;
  const LogicalGraph* graph;
  const design::StructuralGraphC0& structural;
  // Has to be filled in before the diagnostics are collected, as it is reported there and not
  // computed.
  std::uint64_t pins_without_owner = 0;
};

// Fills the coverage diagnostics; gives whether the System source inventory was admitted.
SystemCommandResult<bool> collect_coverage_diagnostics(const CoverageInputs& in, const SourceInventoryCheck& admit_sources,
                                                       std::map<std::string, std::uint64_t, std::less<>>& out) {
  // Maps the ids of child definitions and modules to readable names. Modules are entered second
  // and overwrite, so a module's name would win if both used the same id.
  std::map<std::string, std::string, std::less<>> owner_names;
  for (const auto& definition : in.structural.definitions) {
    if (definition.id == in.structural.root_definition_ref) continue;
    // The boards' nested definitions (their sheets) are no prepared child: only the child roots
    // have a board label, and the others keep their ids.
    if (prepared_board(in.system.children, definition.id) == nullptr) continue;
    auto label = board_instance_label(in.system.children, definition.id, std::nullopt);
    if (!label) return platform::forward_error(label);
    owner_names.insert_or_assign(definition.id, std::move(*label));
  }
  if (in.graph != nullptr) {
    for (const auto& module : in.graph->modules) {
      owner_names.insert_or_assign(multiboard::mbsdoc::format_object_id(module.id),
                                   module.designator.value_or("Unnamed module"));
    }
  }
  const auto& diagnostics = in.system.net_graph.diagnostics;
  std::set<std::string, std::less<>> diagnostic_texts;
  // A gap that repeats a diagnostic's line is skipped below; otherwise the same finding would be
  // counted once with its raw id and again with names.
  for (const auto& diagnostic : diagnostics) diagnostic_texts.insert(diagnostic.line());
  std::set<std::string_view> endpoint_keys;
  for (const auto& endpoint : in.system.endpoints) endpoint_keys.insert(endpoint.pin_key);

  for (const std::string& gap : in.structural.gaps) {
    if (diagnostic_texts.contains(gap)) continue;
    // The text before the first ": " is taken as the id of the gap's subject. If "d7" is known as
    // "main", "d7: net missing" is counted as "main: net missing"; an unknown id leaves the gap
    // unchanged.
    const std::size_t colon = gap.find(": ");
    if (colon == std::string::npos) {
      ++out[gap];
      continue;
    }
    const std::string_view before = std::string_view(gap).substr(0, colon);
    // Gaps about an endpoint's own pin are not counted here, just as unresolved child joins on
    // endpoints are passed over below.
    if (endpoint_keys.contains(before)) continue;
    const auto name = owner_names.find(before);
    ++out[name == owner_names.end() ? gap : name->second + gap.substr(colon)];
  }

  for (const auto& diagnostic : diagnostics) {
    const auto& subject = diagnostic.object_id;
    const auto& owner_ref = diagnostic.module_id;
    if (diagnostic.code == multiboard::MultiboardCode::child_join_unresolved && subject &&
        endpoint_keys.contains(*subject)) {
      continue;
    }
    std::string message = diagnostic.message;
    if (subject) {
      // Stands in for a subject that is not a pin of the graph. A known pin reads like "M1.J2 pin
      // 5", with "System", "Unnamed connector" and "?" filling in for whatever part is absent.
      std::string pin_text = "System object";
      const auto* pin = in.graph != nullptr ? multiboard::mbsdoc::find_pin_by_key(*in.graph, *subject) : nullptr;
      if (pin != nullptr) {
        std::string owner = "System";
        if (owner_ref) {
          if (const auto name = owner_names.find(*owner_ref); name != owner_names.end()) owner = name->second;
        }
        const auto* connector = owning_component_designator(*in.graph, pin->id);
        pin_text = owner + "." + (connector ? **connector : std::string("Unnamed connector")) + " pin " +
                   pin->number.value_or("?");
      }
      // The subject is replaced before the owner: if the subject's id contained the owner's,
      // replacing the owner first would leave nothing here to match.
      replace_all(message, *subject, pin_text);
    }
    if (owner_ref) {
      if (const auto name = owner_names.find(*owner_ref); name != owner_names.end()) {
        replace_all(message, *owner_ref, name->second);
      }
    }
    // Counts are kept by final text, so diagnostics that read the same once their ids are replaced
    // add up in one entry.
    ++out[std::string(multiboard::diagnostic_code_name(diagnostic.code)) + ": " + message];
  }

  if (!in.system.net_graph.complete) out.try_emplace("System connectivity is incomplete", 1);
  // A refusal is not an error of this function: it becomes a diagnostic and a false result, and
  // the inspection is still built. The check must hold a callable, since calling an empty
  // std::function throws.
  const std::optional<std::string> refusal = admit_sources(in.system);
  if (refusal) out.insert_or_assign("Source coverage: " + *refusal, 1);
  if (in.pins_without_owner != 0) {
    out.insert_or_assign("System pins without an admitted owner/binding", in.pins_without_owner);
  }
  return !refusal;
}

}  // namespace

SystemCommandResult<SystemNetInspection> build_system_net_inspection(
    const PreparedSystem& system, const LogicalGraph* graph, const std::optional<fs::path>& system_document_path,
    const SourceInventoryCheck& admit_sources) {
  const auto& indexed = system.structural_graph;
  const auto& structural = indexed.graph();
  const auto root_position = indexed.definition_index().find(structural.root_definition_ref);
  if (root_position == indexed.definition_index().end()) {
    return refused("System root definition unavailable");
  }
  const auto& root = structural.definitions[root_position->second];

  // Filled only when there is a graph. If several endpoints name the same instance, the last one
  // whose module has a designator decides.
  std::map<std::string_view, std::string_view> designator_by_instance;
  if (graph != nullptr) {
    for (const SystemEndpoint& endpoint : system.endpoints) {
      const auto* module = multiboard::mbsdoc::find_module_by_key(*graph, endpoint.module_key);
      if (module == nullptr || !endpoint.instance_id || !module->designator) continue;
      designator_by_instance.insert_or_assign(*endpoint.instance_id, *module->designator);
    }
  }
  // Holding a pointer to the optional keeps two cases apart, an instance that is unknown and one
  // that names no definition; the member loop refuses both.
  std::map<std::string_view, const std::optional<std::string>*> definition_ref_by_instance;
  for (const auto& instance : root.instances) definition_ref_by_instance.try_emplace(instance.id, &instance.definition_ref);
  const SystemNetNames system_net_names(system);

  SystemNetInspection inspection;
  core::reserve_bounded(inspection.partitions, root.nets.size());
  // Remembers the terminal count of each board net by definition and net, so boards that share a
  // definition have their terminals collected once. The keys are views into the structural graph,
  // which outlives the map; a view of a local copy would dangle.
  std::map<std::pair<std::string_view, std::string_view>, std::uint64_t> pin_counts;
  for (const auto& net : root.nets) {
    SystemNetPartition partition;
    core::reserve_bounded(partition.memberships, net.members.size());
    for (const auto& member : net.members) {
      const auto* child_member = std::get_if<design::StructuralChildNetMember>(&member);
      // One member that is not a child net refuses the whole inspection, so no partition is ever
      // returned with members left out.
      if (child_member == nullptr) return refused("System membership does not reference a prepared child net");
      const auto ref = definition_ref_by_instance.find(child_member->instance_ref);
      if (ref == definition_ref_by_instance.end() || !*ref->second) {
        return refused("System child definition unavailable");
      }
      const std::string& definition_id = **ref->second;
      const auto position = indexed.definition_index().find(definition_id);
      if (position == indexed.definition_index().end()) return refused("System child graph unavailable");
      const auto net_position = indexed.rows_of(position->second).nets.find(child_member->net_ref);
      if (!net_position) return refused("System child net unavailable");
      const auto& child_net = structural.definitions[position->second].nets[*net_position];
      auto [count, fresh] = pin_counts.try_emplace({definition_id, child_member->net_ref}, 0);
      if (fresh) {
        auto terminals = design::collect_instantiated_net_terminals(indexed, definition_id,
                                                                                     child_member->net_ref);
        if (!terminals) return std::unexpected(SystemCommandError{SystemCommandError::Graph{std::move(terminals.error())}});
        count->second = terminals->size();
      }
      std::optional<std::string> designator;
      if (const auto found = designator_by_instance.find(child_member->instance_ref);
          found != designator_by_instance.end()) {
        designator = std::string(found->second);
      }
      auto label = board_instance_label(system.children, definition_id, designator);
      if (!label) return platform::forward_error(label);
      partition.memberships.push_back({std::move(*label), child_net.name.value_or(""), count->second});
    }
    // Sorting by label and then by net name makes the order independent of how the net lists its
    // members; entries equal in both keep their member order.
    std::ranges::stable_sort(partition.memberships, [](const ChildNetMembership& a, const ChildNetMembership& b) {
      return std::tie(a.board_instance, a.compiled_net) < std::tie(b.board_instance, b.compiled_net);
    });
    auto names = system_net_names.of(net.id);
    if (!names) return platform::forward_error(names);
    partition.names.assign(names->begin(), names->end());
    inspection.partitions.push_back(std::move(partition));
  }

  auto intermediaries = collect_intermediary_pins(system, graph, system_document_path);
  if (!intermediaries) return platform::forward_error(intermediaries);
  inspection.intermediary_pin_count = intermediaries->size();

  for (const SystemEndpoint& endpoint : system.endpoints) {
    if (intermediaries->contains(endpoint.pin_key)) continue;
    const auto* module = graph != nullptr ? multiboard::mbsdoc::find_module_by_key(*graph, endpoint.module_key) : nullptr;
    // With a graph, an endpoint whose module is not in it gets no review group. Without a graph
    // there is nothing to check against, so every endpoint that did not join is grouped.
    if (graph != nullptr && module == nullptr) continue;
    if (is_exact_join(endpoint)) continue;
    // For a module "M1" and a board "main" the text is "M1 / main" when both are known, "M1"
    // without a definition, "main" without a designator, and "Unresolved board" with neither.
    std::string board;
    if (module != nullptr && module->designator) {
      if (!endpoint.definition_id) {
        board = *module->designator;
      } else {
        auto label = board_instance_label(system.children, *endpoint.definition_id, module->designator);
        if (!label) return platform::forward_error(label);
        board = std::move(*label);
      }
    } else if (!endpoint.definition_id) {
      board = "Unresolved board";
    } else {
      auto label = board_instance_label(system.children, *endpoint.definition_id, std::nullopt);
      if (!label) return platform::forward_error(label);
      board = std::move(*label);
    }
    std::string connector = "Unnamed connector";
    // The pin's own key is the fallback, so pins whose connector cannot be found are not merged
    // under the shared name "Unnamed connector".
    std::string connector_key = endpoint.pin_key;
    if (graph != nullptr) {
      if (const auto* pin = multiboard::mbsdoc::find_pin_by_key(*graph, endpoint.pin_key)) {
        if (const auto owner = multiboard::mbsdoc::parent_object_id(pin->id)) {
          connector_key = multiboard::mbsdoc::format_object_id(*owner);
          if (const auto* designator = owning_component_designator(*graph, pin->id)) connector = **designator;
        }
      }
    }
    const auto& reason = *multiboard::project::endpoint_reason(endpoint);
    // The endpoint's own reason is used only when it has a child terminal; with no terminal, or no
    // reason given, the issue is the fixed text.
    std::string issue = !*multiboard::project::endpoint_child_terminal(endpoint) || !reason
                            ? std::string("compiled net unavailable")
                            : *reason;
    // Pins with the same connector key, name and issue share a group, and the value counts them:
    // three pins of J2 failing for one reason give one group of three.
    ++inspection.review_groups[{std::move(connector_key), board + "." + connector, std::move(issue)}];
  }

  // Stays empty without a graph. The intermediary set is empty then too, so every endpoint counts
  // as having no owner and the inspection cannot be complete unless there are no endpoints.
  std::set<std::string, std::less<>> module_pin_keys;
  if (graph != nullptr) {
    for (const auto& pin : system.net_graph.pins) {
      if (multiboard::mbsdoc::find_module_by_key(*graph, multiboard::mbsdoc::format_object_id(pin.owner_id))) {
        module_pin_keys.insert(multiboard::mbsdoc::format_object_id(pin.pin_id));
      }
    }
  }
  inspection.endpoint_pin_count = module_pin_keys.size();
  CoverageInputs coverage{system, graph, structural};
  std::set<std::string_view> exact_keys;  // each module pin key counted once
  for (const SystemEndpoint& endpoint : system.endpoints) {
    const bool module_pin = module_pin_keys.contains(endpoint.pin_key);
    // Counted per endpoint, so a repeated pin key counts each time, unlike the exact bindings
    // below.
    if (!module_pin && !intermediaries->contains(endpoint.pin_key)) ++coverage.pins_without_owner;
    if (module_pin && is_exact_join(endpoint)) exact_keys.insert(endpoint.pin_key);
  }
  inspection.exact_binding_count = exact_keys.size();
  auto admitted = collect_coverage_diagnostics(coverage, admit_sources, inspection.coverage_diagnostics);
  if (!admitted) return platform::forward_error(admitted);
  inspection.board_instance_count = root.instances.size();
  inspection.sources_admitted = *admitted;
  // Only these four conditions decide completeness. A structural gap listed among the coverage
  // diagnostics does not by itself make the inspection incomplete.
  inspection.complete = coverage.pins_without_owner == 0 && system.net_graph.complete && *admitted &&
                        inspection.review_groups.empty();
  return inspection;
}

}  // namespace norvex::system_nets
