/*
 * Joins the module pins of a system document to the nets of their boards and assembles the whole
 * graph around the result. The build takes raw rows first, then sends them one by one through a
 * shared context that compiles boards, pairs connectors and claims board pins on demand. Problems
 * collect in the context as diagnostics while the pins keep their join results. System nets are
 * closed last, because the closure takes the joined pins and the board nets gathered during the
 * loop.
 */
#include "multiboard/netlist/system_net_graph.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/netlist/closure.hpp"
#include "multiboard/netlist/net_graph_pins.hpp"
#include "multiboard/project/system_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::netlist {

namespace {

using project::ChildJoinReason;
using project::ChildNetJoin;

// An empty name prints as '' and so stays distinct from an absent one, which prints as None.
std::string quoted_or_none(const std::optional<std::string>& text) { return text ? "'" + *text + "'" : "None"; }

MultiboardDiagnostic diagnostic(MultiboardCode code, std::string message) {
  MultiboardDiagnostic row;
  row.message = std::move(message);
  row.code = code;
  row.severity = resolve_diagnostic_severity(code, std::nullopt, MultiboardDiagnosticSeverity::error);
  return row;
}

}  // namespace

bool ChildJoinContext::AddressPairs::insert(const void* first, const void* second) {
  const auto hash_of = [](const std::pair<const void*, const void*>& key) {
    return core::WordHash{}({reinterpret_cast<std::uintptr_t>(key.first), reinterpret_cast<std::uintptr_t>(key.second)});
  };
  const std::pair<const void*, const void*> key(first, second);
  // The slot table stores a position in keys_, and a new pair gets the current size as its
  // position. The push below must follow at once, or that position would name no key.
  const bool entered = slots_.insert(hash_of(key), keys_.size(), [&](std::size_t at) { return keys_[at] == key; }).second;
  if (entered) keys_.push_back(key);
  return entered;
}

ChildJoinContext::ChildJoinContext(const mbsdoc::MbsDocument& document, ChildCompileLookup& lookup,
                                   std::span<const ChildProjectRef> children)
    : document_(document), lookup_(lookup) {
  // Pointers into the caller's span are kept, so the span must outlive the context. If a module id
  // occurs twice, the later entry wins.
  for (const ChildProjectRef& child : children) children_.insert_or_assign(child.module_id, &child);
}

// The cache is keyed by member path, and an empty slot records a failure, so a board that fails is
// neither retried nor reported twice. The returned pointer stays good as more boards are added,
// because unordered_map does not move its elements.
const ChildJoinIndex* ChildJoinContext::compiled(const ChildProjectRef& child) {
  const auto [slot, fresh] = compile_cache_.try_emplace(child.member_path);
  if (fresh) {
    // Starting from the error lets a child without a disk path fall into the same failure branch
    // as a failed compile.
    std::expected<ChildJoinIndex, ChildCompileError> index = std::unexpected(ChildCompileError{ChildCompileError::NoDiskPath{}});
    if (child.disk_path) {
      auto prepared = lookup_.compile(*child.disk_path);
      index = prepared ? build_child_join_index(child.member_path, (*prepared)->design)
                       : platform::forward_error(prepared);
    }
    if (index) {
      slot->second = std::move(*index);
    } else {
      auto row = diagnostic(MultiboardCode::child_compile_failed,
                            "child project " + child.member_path + " did not compile (" + index.error().message() + ")");
      row.document = child.member_path;
      diagnostics.push_back(std::move(row));
    }
  }
  return slot->second ? &*slot->second : nullptr;
}

// The join comes back with the ids and source ids already filled in; its unresolved flag is left
// as it was.
ChildNetJoin ChildJoinContext::unresolved_pin(ChildNetJoin join, ChildJoinReason reason) {
  const std::string reason_text = reason == ChildJoinReason::pin_not_found ? "pin_not_found" : "component_not_found";
  const std::string pin_key = mbsdoc::format_object_id(join.pin_id);
  auto row = diagnostic(MultiboardCode::child_join_unresolved, "no child pin in " + join.member_path.value_or("None") +
                                                                   " for system pin " + pin_key + " (" + reason_text + ")");
  row.module_id = mbsdoc::format_object_id(join.module_id);
  row.object_id = pin_key;
  row.detail = reason_text;
  diagnostics.push_back(std::move(row));
  join.reason = reason;
  return join;
}

// The connector a pin belongs to: the component whose id is the pin's without its last number.
const mbsdoc::LogicalComponent* ChildJoinContext::connector_of(const ObjectId& pin) {
  // A path such as 5, 12, 3 belongs to connector 5, 12; a path of one number has no parent to look
  // up.
  if (pin.id_path.size() < 2) return nullptr;
  const std::span<const std::int32_t> parent_path(pin.id_path.data(), pin.id_path.size() - 1);
  // Comparing against a span avoids building an id for a repeated connector. A null result is
  // remembered too, since valid is tracked apart from the pointer.
  if (last_connector_.valid && last_connector_.id.scope == pin.scope &&
      std::ranges::equal(last_connector_.id.id_path, parent_path)) {
    return last_connector_.connector;
  }
  last_connector_.id.scope = pin.scope;
  last_connector_.id.id_path.assign(parent_path.begin(), parent_path.end());
  last_connector_.connector = mbsdoc::find_component(document_, last_connector_.id);
  last_connector_.valid = true;
  return last_connector_.connector;
}

ChildNetJoin ChildJoinContext::join(const project::NetGraphPin& pin) {
  return join(pin, mbsdoc::find_pin_by_key(document_.graph, mbsdoc::object_id_key_text(pin.pin_id)));
}

ChildNetJoin ChildJoinContext::join(const project::NetGraphPin& pin, const mbsdoc::LogicalPin* record) {
  const mbsdoc::LogicalComponent* connector = connector_of(pin.pin_id);
  LastModule& last = last_module_;
  if (!last.valid || last.owner != pin.owner_id) {
    // The whole record is reset on a new owner, so no index or module of the previous one can leak
    // into this join.
    last = LastModule{};
    last.valid = true;
    last.owner = pin.owner_id;
    const auto child = children_.find(pin.owner_id);
    if (child != children_.end()) last.child = child->second;
  }

  ChildNetJoin join;
  join.pin_id = pin.pin_id;
  join.module_id = pin.owner_id;
  if (last.child != nullptr) join.member_path = last.child->member_path;
  if (connector != nullptr) join.component_source_id = find_parameter_value(connector->parameters, "SourceId");
  if (record != nullptr) join.pin_source_id = find_parameter_value(record->parameters, "SourceId");
  // A module without a child project returns here with the source ids set and no diagnostic.
  if (last.child == nullptr) return join;

  if (!last.compiled) {
    last.index = compiled(*last.child);
    last.compiled = true;
  }
  const ChildJoinIndex* index = last.index;
  // The failure was reported once when the board was compiled, so its pins carry the reason
  // without adding rows.
  if (index == nullptr) {
    join.reason = ChildJoinReason::child_compile_failed;
    return join;
  }
  if (!last.found) {
    last.module = mbsdoc::find_module(document_, pin.owner_id);
    last.found = true;
  }
  const mbsdoc::LogicalModule* module = last.module;
  if (connector == nullptr || module == nullptr) return unresolved_pin(std::move(join), ChildJoinReason::component_not_found);
  // Pairings are kept per module rather than per board, so two modules using one board each have
  // their own.
  auto pairing = pairings_.find(module->id);
  if (pairing == pairings_.end()) pairing = pairings_.emplace(module->id, pair_module_connectors(module->components, *index)).first;
  const auto paired = pairing->second.find(connector->id);
  if (paired == pairing->second.end()) return unresolved_pin(std::move(join), ChildJoinReason::component_not_found);

  // A pin without a SourceId is still searched for, with empty text. The view points into join, so
  // it must not be used after join is moved.
  const std::string_view pin_source = join.pin_source_id ? std::string_view(*join.pin_source_id) : std::string_view();
  const auto net = index->pin_nets.find(ChildPinKeyView{paired->second, pin_source});
  if (net == index->pin_nets.end()) return unresolved_pin(std::move(join), ChildJoinReason::pin_not_found);
  // The pairing's address stands for the module, so two modules on one board may both claim the
  // same board pin. Within one module, a second system pin reaching a claimed row ends as
  // pin_not_found.
  if (!claimed_.insert(&pairing->second, &*net)) {
    return unresolved_pin(std::move(join), ChildJoinReason::pin_not_found);
  }

  const auto facts = index->net_facts.find(net->second);
  std::optional<std::string> child_name;
  // A net gives its name with two or more pins, or with one pin and another item. One pin plus a
  // wire is named; a lone pin (one pin, one item) or a net with no pins is not.
  if (facts != index->net_facts.end() &&
      (facts->second.pin_count >= 2 || (facts->second.pin_count == 1 && facts->second.item_count >= 2))) {
    child_name = facts->second.net_name;
  }
  // Two absent names compare equal. A difference is reported, yet the pin still joins, so it does
  // not make the graph incomplete.
  if (pin.resolved_snapshot_name != child_name) {
    const std::string pin_key = mbsdoc::format_object_id(pin.pin_id);
    auto row = diagnostic(MultiboardCode::child_net_name_changed, "system pin " + pin_key + " stores " +
                                                                      quoted_or_none(pin.resolved_snapshot_name) +
                                                                      "; the child net is now " + quoted_or_none(child_name));
    row.module_id = mbsdoc::format_object_id(join.module_id);
    row.object_id = pin_key;
    diagnostics.push_back(std::move(row));
  }
  if (facts != index->net_facts.end()) {
    // The key is kept even when the name was withheld above. Facts are told apart by address
    // inside the cached index, so modules sharing a board list its net once.
    join.net_key = facts->second.net_key;
    if (seen_nets_.insert(&facts->second, nullptr)) child_nets.push_back(facts->second);
  }
  join.net_name = std::move(child_name);
  join.unresolved = false;
  join.reason = ChildJoinReason::joined;
  return join;
}

project::SystemNetGraph build_system_net_graph(const mbsdoc::MbsDocument* document,
                                               std::span<const project::ModuleResolution> resolutions,
                                               ChildCompileLookup& lookup) {
  project::SystemNetGraph graph;
  // Without a document the result is empty and incomplete, and the resolutions' diagnostics are
  // not copied in.
  if (document == nullptr) {
    graph.complete = false;
    return graph;
  }
  // Declared before the context, which keeps pointers into this vector.
  const std::vector<ChildProjectRef> children = child_project_refs(resolutions);
  NetGraphPins raw = build_net_graph_pins(*document);
  ChildJoinContext context(*document, lookup, children);

  bool all_joined = true;
  // The rows are moved, not reordered, so raw.records still matches them index by index. The
  // vector must not grow during the loop, since last_owner points into it.
  graph.pins = std::move(raw.pins);
  // Whether the owner is a module, asked once per run of pins of one owner.
  const ObjectId* last_owner = nullptr;
  bool owner_is_module = false;
  for (std::size_t i = 0; i < graph.pins.size(); ++i) {
    project::NetGraphPin& pin = graph.pins[i];
    if (last_owner == nullptr || *last_owner != pin.owner_id) {
      owner_is_module = mbsdoc::find_module_by_key(document->graph, mbsdoc::object_id_key_text(pin.owner_id)) != nullptr;
      last_owner = &pin.owner_id;
    }
    // Pins of other owners get no join and do not count against completeness.
    if (!owner_is_module) continue;
    pin.child_join = context.join(pin, raw.records[i]);
    all_joined = all_joined && !pin.child_join->unresolved;
  }
  // The context's diagnostics are not tested here; failed joins count through all_joined.
  graph.complete = document->graph.complete && raw.diagnostics.empty() && all_joined;

  // The order is fixed: document, resolutions, raw rows, then joins.
  graph.diagnostics = document->diagnostics;
  for (const project::ModuleResolution& resolution : resolutions) {
    graph.diagnostics.insert(graph.diagnostics.end(), resolution.diagnostics.begin(), resolution.diagnostics.end());
  }
  graph.diagnostics.insert(graph.diagnostics.end(), raw.diagnostics.begin(), raw.diagnostics.end());
  graph.diagnostics.insert(graph.diagnostics.end(), context.diagnostics.begin(), context.diagnostics.end());

  std::unordered_map<ObjectId, const std::string*, mbsdoc::ObjectIdHash> member_paths;
  for (const ChildProjectRef& child : children) member_paths.insert_or_assign(child.module_id, &child.member_path);
  core::reserve_bounded(graph.modules, document->graph.modules.size());
  for (const mbsdoc::LogicalModule& module : document->graph.modules) {
    const auto path = member_paths.find(module.id);
    graph.modules.push_back({module.id, module.designator,
                             path == member_paths.end() ? std::nullopt : std::optional<std::string>(*path->second)});
  }

  // Must run before the moves below, which empty the links and board nets it reads.
  graph.nets = close_system_nets(graph.pins, raw.links, context.child_nets);
  graph.links = std::move(raw.links);
  graph.connections = std::move(raw.connections);
  graph.child_nets = std::move(context.child_nets);
  return graph;
}

}  // namespace norvex::multiboard::netlist
