/*
 * Checks the system source of one definition in a compiled view and returns the first failure it
 * meets. validate_system_source drives the work: it settles that the keys are unique and well
 * formed, builds look-up tables from key text to list position, then walks the lists from modules
 * down to links, and last the drawing associations and issues. Rows refer to one another by key,
 * so the tables are sound only once duplicates are refused. One ReachedTerminals serves both the
 * pin and the link checks. The tables and that cache refer into the source and the view, which
 * must stay alive and unchanged while a check runs.
 */
#include "design/internal/compiled_view/validation/system_source_checks.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "core/checked_reserve.hpp"
#include "core/overloaded.hpp"
#include "design/internal/compile_errors/contract_failures.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/views.hpp"
#include "design/internal/compiled_view/validation/source_key_checks.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_documents.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_view {
namespace {

using compile_errors::GraphContractError;
namespace jo = json_output;

bool is_prefix(std::span<const std::int32_t> prefix, std::span<const std::int32_t> path) {
  // The size test must come first, since std::equal reads as many elements from path as prefix
  // holds. An empty prefix matches every path, and a path is a prefix of itself.
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

bool is_direct_child(const jo::SystemSourceKey& child, const jo::SystemSourceKey& owner) {
  // Exactly one level deeper: under owner [2], [2, 0] passes, while [2], [2, 0, 1] and [3, 0] do
  // not. Documents are not compared here, so callers compare document_path themselves.
  return child.owner_path.size() == owner.owner_path.size() + 1 && is_prefix(owner.owner_path, child.owner_path);
}

template <class Rows>
FirstTextIndex index_by_key(const Rows& rows) {
  FirstTextIndex index;
  core::reserve_bounded(index, rows.size());
  // The value stored is the row's position in its own list, so a hit must be used to subscript the
  // same list the index was built from.
  for (std::size_t i = 0; i < rows.size(); ++i) index.insert(system_key_text(rows[i].source_key), i);
  return index;
}

struct SystemIndexes {
  // One table per list that other rows refer to. Links have none, because no row looks up a link
  // by position.
  FirstTextIndex modules, entries, pins, connections, physical_connections;
  // Keeps a reference to the source's module list, so this struct must not outlive the source it
  // was built from.
  ModuleOwners owners;
  explicit SystemIndexes(const jo::SystemSource& s)
      : modules(index_by_key(s.modules)),
        entries(index_by_key(s.entries)),
        pins(index_by_key(s.pins)),
        connections(index_by_key(s.connections)),
        physical_connections(index_by_key(s.physical_connections)),
        owners(s.modules) {}
};

GraphContractResult<void> require_kind(const jo::SystemSourceKey& key, jo::SystemObjectKind kind) {
  // The kind is part of the key itself, so a key can be unique and well formed and still sit in
  // the wrong list; this ties each list to its one kind.
  if (key.object_kind != kind) return compile_errors::relationship_failure("System source record kind mismatch");
  return {};
}

// The terminals each system net reaches, collected the first time a binding asks about that
// net: a net spanning many modules is walked once, not once per pin bound to it.
class ReachedTerminals {
 public:
  // Holds a reference to the view and a view of the id's characters, so both must outlive this
  // object. Every net asked about is taken as a net of this one definition.
  ReachedTerminals(const compilation::ValidatedCompiledView& view, std::string_view definition_id)
      : view_(view), definition_id_(definition_id) {}

  GraphContractResult<void> check(std::string_view net_ref, const jo::ChildTerminalTarget& target) {
    auto slot = reached_.find(net_ref);
    if (slot == reached_.end()) {
      auto reached = compiled_graph::collect_instantiated_net_terminals(view_.structural_graph, definition_id_, net_ref);
      // A failed collection is handed on without storing an entry, so the cache holds only
      // complete results.
      if (!reached) return platform::forward_error(reached);
      slot = reached_.emplace(net_ref, std::move(*reached)).first;
    }
    const compiled_graph::InstantiatedTerminal wanted{target.instance_path, target.terminal_ref};
    // The binary search relies on the collected terminals being sorted in the order
    // InstantiatedTerminal compares by; an unsorted list could miss a terminal that is there. Path
    // and terminal must both match, so the same terminal in another occurrence does not count.
    if (!std::binary_search(slot->second.begin(), slot->second.end(), wanted)) {
      return compile_errors::relationship_failure("exact System binding contradicts child membership");
    }
    return {};
  }

 private:
  const compilation::ValidatedCompiledView& view_;
  std::string_view definition_id_;
  // Keys are views into the net_ref strings of the source's rows, not copies, so those strings
  // must outlive the map.
  std::unordered_map<std::string_view, std::vector<compiled_graph::InstantiatedTerminal>> reached_;
};

// Checks the pin's own references first, then follows an exact child binding down the hierarchy,
// ties it to the module that owns the pin, and last asks whether the net really reaches the
// terminal. Later steps use what earlier ones established, such as a non-empty path.
GraphContractResult<void> check_pin(const compilation::ValidatedCompiledView& view, std::size_t position,
                                    const SystemIndexes& index, ReachedTerminals& reached, const jo::SystemPin& pin) {
  const auto& rows = view.rows(position);
  if (auto r = require_kind(pin.source_key, jo::SystemObjectKind::Pin); !r) return r;
  if (auto r = validate_net_binding(rows, pin.system_net_binding); !r) return r;
  if (pin.entry_source_key) {
    const auto entry = index.entries.find(system_key_text(*pin.entry_source_key));
    if (!entry) return compile_errors::relationship_failure("pin entry unavailable");
    if (pin.source_key.document_path != pin.entry_source_key->document_path) {
      return compile_errors::relationship_failure("System source owner document mismatch");
    }
  }
  const auto* exact = std::get_if<jo::ExactChildTerminal>(&pin.child_binding);
  if (!exact) {
    // The reason is dereferenced without a test, which relies on the exact alternative having been
    // ruled out just above. A binding that is not exact must say why, and nothing further can be
    // checked for it.
    if (non_exact_reason(pin.child_binding)->empty()) return compile_errors::relationship_failure("empty binding reason");
    return {};
  }
  const auto& path = exact->target.instance_path;
  if (path.empty()) return compile_errors::relationship_failure("child binding requires child occurrence");
  std::size_t current = position;
  // Each id is looked up in the definition reached so far, then the walk steps into that
  // instance's definition. With path [A, B], A is found in the system definition and B in A's
  // definition, and current ends at B's definition. Every instance on the path, the last included,
  // must therefore have a definition_ref.
  for (const std::string& id : path) {
    const auto& here = view.view.definitions[current];
    const auto instance = view.rows(current).instances.find(id);
    if (!instance) return compile_errors::relationship_failure("exact instance reference unavailable");
    const auto& child_ref = here.instances[*instance].definition_ref;
    if (!child_ref) return compile_errors::relationship_failure("composite child path unavailable");
    const auto child = view.definition_position(*child_ref);
    if (!child) return compile_errors::relationship_failure("definition scope unavailable");
    current = *child;
  }
  // The terminal belongs to the definition of the last instance on the path, not to the system
  // definition the walk began in.
  if (!view.rows(current).terminals.contains(exact->target.terminal_ref)) {
    return compile_errors::relationship_failure("exact terminal reference unavailable");
  }
  const jo::SystemModule* module = index.owners.find(pin.source_key);
  if (!module) return compile_errors::relationship_failure("exact child binding requires module owner");
  const auto* module_instance = std::get_if<jo::ExactInstance>(&module->instance_binding);
  if (!module_instance) return compile_errors::relationship_failure("exact child binding requires exact module");
  // The first id names an instance of the system definition itself, as the module's instance_ref
  // does. Comparing the two keeps a pin from binding into an occurrence that belongs to a
  // different module.
  if (path.front() != module_instance->instance_ref) return compile_errors::relationship_failure("child binding outside owning module occurrence");
  // Membership can be tested only against a known net. Without an exact one the binding passes
  // here, and validate_system_link may still test it against the net of a link that ends on this
  // pin.
  if (const auto* net = std::get_if<jo::ExactNet>(&pin.system_net_binding)) {
    return reached.check(net->net_ref, exact->target);
  }
  return {};
}

// Places the link under its physical connection, then settles one net for the link and both its
// ends, and finally tests the child terminals of the ends against that net.
GraphContractResult<void> validate_system_link(const compilation::ValidatedCompiledView& view, std::size_t position,
                                               const jo::SystemSource& source, const SystemIndexes& index,
                                               ReachedTerminals& reached, const jo::SystemLink& link) {
  if (auto r = require_kind(link.source_key, jo::SystemObjectKind::PinPair); !r) return r;
  if (link.endpoints.size() != 2) return compile_errors::relationship_failure("link must retain exactly two endpoint slots");
  const auto physical = index.physical_connections.find(system_key_text(link.physical_connection_source_key));
  if (!physical) return compile_errors::relationship_failure("link physical connection unavailable");
  const jo::SystemSourceKey& owner = source.physical_connections[*physical].source_key;
  if (link.source_key.document_path != owner.document_path) return compile_errors::relationship_failure("System source owner document mismatch");
  if (!is_direct_child(link.source_key, owner)) return compile_errors::relationship_failure("System source direct owner path mismatch");
  // An absent name is accepted; a name that is present but empty is refused.
  if ((link.defined_name && link.defined_name->empty()) || (link.derived_name && link.derived_name->empty())) {
    return compile_errors::relationship_failure("empty link name");
  }
  if (auto r = validate_net_binding(view.rows(position), link.system_net_binding); !r) return r;
  // The net the whole link must agree on. The link's own exact net comes first; failing that, the
  // first present endpoint whose pin has an exact net supplies it. It stays empty when none of
  // them is exact.
  std::optional<std::string_view> canonical;
  if (const auto* net = std::get_if<jo::ExactNet>(&link.system_net_binding)) canonical = net->net_ref;
  const auto pin_of = [&](const jo::PresentEndpoint& e) -> const jo::SystemPin* {
    const auto found = index.pins.find(system_key_text(e.source_key));
    return found ? &source.pins[*found] : nullptr;
  };
  // This pass must finish before the next begins, because the second slot may be the one that
  // supplies the net. If the link and the pin in slot 0 have no exact net but the pin in slot 1 is
  // bound to N7, the child terminal in slot 0 still has to be tested against N7, which check_pin
  // could not do.
  for (const jo::LinkEndpoint& slot : link.endpoints) {
    const auto* present = std::get_if<jo::PresentEndpoint>(&slot);
    if (!present) continue;
    const jo::SystemPin* pin = pin_of(*present);
    if (!pin) return compile_errors::relationship_failure("link endpoint pin unavailable");
    const auto* net = std::get_if<jo::ExactNet>(&pin->system_net_binding);
    if (!net) continue;
    if (!canonical) {
      canonical = net->net_ref;
    } else if (*canonical != net->net_ref) {
      return compile_errors::relationship_failure("link and pin canonical binding disagree");
    }
  }
  for (const jo::LinkEndpoint& slot : link.endpoints) {
    auto checked = std::visit(
        core::Overloaded{[&](const jo::PresentEndpoint& e) -> GraphContractResult<void> {
                           const jo::SystemPin* pin = pin_of(e);
                           if (!pin) return compile_errors::relationship_failure("link endpoint pin unavailable");
                           const auto* child = std::get_if<jo::ExactChildTerminal>(&pin->child_binding);
                           if (canonical && child) return reached.check(*canonical, child->target);
                           return {};
                         },
                         [](const jo::NoPinEndpoint&) -> GraphContractResult<void> { return {}; },
                         [](const auto& e) -> GraphContractResult<void> {
                           if (e.reason.empty()) return compile_errors::relationship_failure("empty endpoint reason");
                           return {};
                         }},
        slot);
    if (!checked) return checked;
  }
  return {};
}

}  // namespace

namespace {

// Object kinds take no part in the match.
jo::SystemSourceKey placed(const jo::SystemSourceKey& key) {
  // Key text includes the object kind, so one fixed kind is written for modules and pins alike;
  // otherwise a pin's text could not equal that of a module at the same place.
  return jo::SystemSourceKey{key.document_path, jo::SystemObjectKind::Module, key.owner_path};
}

}  // namespace

ModuleOwners::ModuleOwners(const std::vector<jo::SystemModule>& modules) : modules_(modules) {
  for (std::size_t i = 0; i < modules.size(); ++i) by_path_.insert(system_key_text(placed(modules[i].source_key)), i);
}

// Tries every prefix of the pin's path from the empty one to the whole path, and keeps the lowest
// list position, not the longest match. For a pin at [4, 2, 7], a module at [4] in position 1 wins
// over one at [4, 2] in position 5. The result points into the module list given to the
// constructor, and is null when no prefix matches.
const jo::SystemModule* ModuleOwners::find(const jo::SystemSourceKey& pin) const {
  std::optional<std::size_t> best;
  jo::SystemSourceKey probe = placed(pin);
  for (std::size_t length = 0; length <= pin.owner_path.size(); ++length) {
    probe.owner_path.assign(pin.owner_path.begin(), pin.owner_path.begin() + static_cast<std::ptrdiff_t>(length));
    if (const auto found = by_path_.find(system_key_text(probe)); found && (!best || *found < *best)) best = found;
  }
  return best ? &modules_[*best] : nullptr;
}

// The tables and the duplicate check compare keys by this text, so both sides of a look-up must be
// written by this function.
std::string system_key_text(const jo::SystemSourceKey& key) {
  auto buffer = jo::JsonByteVec::growable();
  write_json(buffer, key);
  return buffer.take();
}

std::vector<const jo::SystemSourceKey*> collect_system_source_keys(const jo::SystemSource& s) {
  std::vector<const jo::SystemSourceKey*> keys;
  // The pointers lead into the source's own lists and are good only while those lists are neither
  // changed nor destroyed.
  core::reserve_bounded(keys, s.modules.size() + s.entries.size() + s.pins.size() + s.connections.size() +
                                 s.physical_connections.size() + s.links.size());
  for (const auto& r : s.modules) keys.push_back(&r.source_key);
  for (const auto& r : s.entries) keys.push_back(&r.source_key);
  for (const auto& r : s.pins) keys.push_back(&r.source_key);
  for (const auto& r : s.connections) keys.push_back(&r.source_key);
  for (const auto& r : s.physical_connections) keys.push_back(&r.source_key);
  for (const auto& r : s.links) keys.push_back(&r.source_key);
  return keys;
}

compile_errors::GraphContractResult<void> validate_system_source(const compilation::ValidatedCompiledView& view,
                                                                 std::size_t position, const jo::SystemSource& source) {
  const auto& rows = view.rows(position);
  const std::vector<const jo::SystemSourceKey*> keys = collect_system_source_keys(source);
  SeenTexts own_keys;
  core::reserve_bounded(own_keys, keys.size());
  // One set covers all six lists, and it is filled completely before any key's form is checked, so
  // a source with both faults reports the duplicate. The set is used again below for the drawing
  // associations.
  for (const jo::SystemSourceKey* key : keys) {
    if (!own_keys.insert(system_key_text(*key))) return compile_errors::relationship_failure("duplicate System source key");
  }
  for (const jo::SystemSourceKey* key : keys) {
    if (auto r = validate_system_source_key(*key); !r) return r;
  }
  const SystemIndexes index(source);
  // Shared by the pin and link loops, so a net already walked for a pin is not walked again for a
  // link.
  ReachedTerminals reached(view, view.view.definitions[position].id);
  for (const jo::SystemModule& module : source.modules) {
    if (auto r = require_kind(module.source_key, jo::SystemObjectKind::Module); !r) return r;
    if (const auto* exact = std::get_if<jo::ExactInstance>(&module.instance_binding)) {
      const auto instance = rows.instances.find(exact->instance_ref);
      if (!instance) return compile_errors::relationship_failure("exact instance reference unavailable");
      // An instance without a definition_ref has no inner definition for the module's pins to bind
      // into.
      if (!view.view.definitions[position].instances[*instance].definition_ref) {
        return compile_errors::relationship_failure("module binding requires composite instance");
      }
    } else if (non_exact_reason(module.instance_binding)->empty()) {
      return compile_errors::relationship_failure("empty binding reason");
    }
  }
  for (const jo::SystemEntry& entry : source.entries) {
    if (auto r = require_kind(entry.source_key, jo::SystemObjectKind::Entry); !r) return r;
    const std::string owner_text = system_key_text(entry.owner_source_key);
    const jo::SystemSourceKey* owner = nullptr;
    // The order of the two look-ups cannot change the answer: the duplicate check ran over both
    // lists together, so a key text is in at most one of them.
    if (const auto m = index.modules.find(owner_text)) {
      owner = &source.modules[*m].source_key;
    } else if (const auto c = index.connections.find(owner_text)) {
      owner = &source.connections[*c].source_key;
    }
    if (!owner) return compile_errors::relationship_failure("entry owner unavailable");
    if (entry.source_key.document_path != owner->document_path) return compile_errors::relationship_failure("System source owner document mismatch");
    if (!is_direct_child(entry.source_key, *owner)) return compile_errors::relationship_failure("System source direct owner path mismatch");
  }
  // Pins go before links, so each pin net that a link compares has already passed
  // validate_net_binding.
  for (const jo::SystemPin& pin : source.pins) {
    if (auto r = check_pin(view, position, index, reached, pin); !r) return r;
  }
  for (const jo::SystemConnection& connection : source.connections) {
    if (auto r = require_kind(connection.source_key, jo::SystemObjectKind::Connection); !r) return r;
  }
  for (const jo::PhysicalConnection& physical : source.physical_connections) {
    if (auto r = require_kind(physical.source_key, jo::SystemObjectKind::PhysicalConnection); !r) return r;
    const auto connection = index.connections.find(system_key_text(physical.connection_source_key));
    if (!connection) return compile_errors::relationship_failure("physical connection owner unavailable");
    const jo::SystemSourceKey& owner = source.connections[*connection].source_key;
    if (physical.source_key.document_path != owner.document_path) return compile_errors::relationship_failure("System source owner document mismatch");
    // Any depth at or below the connection will do: owner [1] accepts [1], [1, 0] and [1, 0, 3].
    // Links are held to a stricter rule, exactly one level below their physical connection.
    if (!is_prefix(owner.owner_path, physical.source_key.owner_path)) {
      return compile_errors::relationship_failure("physical connection owner path mismatch");
    }
  }
  for (const jo::SystemLink& link : source.links) {
    if (auto r = validate_system_link(view, position, source, index, reached, link); !r) return r;
  }
  // An absent list and an empty one both pass. Duplicate drawing keys are looked for across the
  // whole list before any association's contents are checked.
  if (source.drawing_associations) {
    SeenTexts drawings;
    for (const auto& association : *source.drawing_associations) {
      auto buffer = jo::JsonByteVec::growable();
      write_json(buffer, association.drawing_source_key);
      if (!drawings.insert(buffer.bytes())) return compile_errors::relationship_failure("duplicate drawing association");
    }
    for (const auto& association : *source.drawing_associations) {
      for (const jo::SystemSourceKey& logical : association.logical_source_keys) {
        // A logical key may name a row from any of the six lists, but its object kind must match
        // too, since the kind is part of the text compared.
        if (!own_keys.contains(system_key_text(logical))) return compile_errors::relationship_failure("drawing logical source unavailable");
        if (logical.document_path != association.drawing_source_key.document_path) {
          return compile_errors::relationship_failure("drawing logical source document mismatch");
        }
      }
      if (auto r = validate_local_issues(association.issues); !r) return r;
    }
  }
  if (auto r = validate_local_issues(source.issues); !r) return r;
  if (auto r = check_issue_source_kinds(source.issues, SourceOwner::System); !r) return r;
  return {};
}

}  // namespace norvex::design::internal::compiled_view
