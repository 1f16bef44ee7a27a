/*
 * Turns a prepared board into lookup tables and pairs a module's connectors with the board's
 * connector rows. The build first resolves which unique id each physical document has, then
 * indexes connector rows, flat nets and pin nets in that order, since the pin step checks against
 * the nets. Components are held as positions in the design's pairing rows, so an index has meaning
 * only beside the design it was built from. Pairing then reads the finished index without changing
 * it.
 */
#include "multiboard/netlist/child_join_index.hpp"

#include <unordered_set>
#include <utility>

#include "core/case_mapping.hpp"
#include "core/seeded_hash.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::netlist {

namespace {

using design::ComponentPairingRow;

// Wires and terminals are left out of both the item counts and the name sources, as are removed
// items.
bool counted(const design::CompiledNetItem& item) {
  return !item.removed && item.kind != "wire" && item.kind != "terminal";
}

std::optional<project::NameSourceKind> name_source_kind(std::string_view kind) {
  if (kind == "net_label") return project::NameSourceKind::net_label;
  if (kind == "port") return project::NameSourceKind::port;
  if (kind == "power_port") return project::NameSourceKind::power_port;
  return std::nullopt;
}

// One parameter must hold both the name and the value; the comparison ignores case, so "System"
// with "Connector" qualifies.
bool is_connector(const ComponentPairingRow& row) {
  for (const auto& [name, value] : row.parameters) {
    if (same_simple_uppercase(name, "SYSTEM") && same_simple_uppercase(value, "CONNECTOR")) return true;
  }
  return false;
}

}  // namespace

std::string simple_uppercase_text(std::string_view text) {
  return core::simple_uppercase_text(text, core::SimpleUppercaseRule::Unicode16_0);
}

bool same_simple_uppercase(std::string_view a, std::string_view b) {
  return core::same_simple_uppercase(a, b, core::SimpleUppercaseRule::Unicode16_0);
}

// A parameter without a value yields an empty text, so callers can tell it from an absent one.
std::optional<std::string> find_parameter_value(std::span<const mbsdoc::LogicalParameter> parameters,
                                                std::string_view name) {
  for (const mbsdoc::LogicalParameter& parameter : parameters) {
    if (same_simple_uppercase(parameter.name, name)) return parameter.value.value_or(std::string());
  }
  return std::nullopt;
}

// Goes through the view overload because lookup by view finds a stored key only if both forms hash
// alike.
std::size_t ChildPinKeyHash::operator()(const ChildPinKey& key) const {
  return (*this)(ChildPinKeyView{key.component, key.pin_source_id});
}

std::size_t ChildPinKeyHash::operator()(const ChildPinKeyView& key) const {
  return core::WordHash{}({core::hash_bytes(key.pin_source_id), key.component});
}

std::expected<ChildJoinIndex, ChildCompileError> build_child_join_index(std::string_view label,
                                                                        const design::PreparedDesign& design) {
  const auto& compiled = design.compiled_design;
  // The maps up to the index hold views and pointers into the design and serve only during this
  // call; the index itself gets its own copies of the texts.
  std::unordered_map<std::string_view, const std::optional<std::string>*> logical_unique_ids;
  for (const auto& logical : compiled.logical_documents) {
    const auto identity = design.document_identities.find(logical.source_path);
    if (identity != design.document_identities.end()) logical_unique_ids.insert_or_assign(logical.id, &identity->second);
  }
  std::unordered_map<std::string_view, std::string_view> document_unique_ids;
  std::unordered_map<std::string_view, std::string_view> logical_of_physical;
  for (const auto& physical : compiled.physical_documents) {
    logical_of_physical.insert_or_assign(physical.id, physical.logical_document_id);
    const auto unique = logical_unique_ids.find(physical.logical_document_id);
    // A document with no unique id is left out, and its connector rows with it, as they could not
    // be looked up by document.
    if (unique != logical_unique_ids.end() && *unique->second) {
      document_unique_ids.insert_or_assign(physical.id, **unique->second);
    }
  }

  ChildJoinIndex index;
  const auto& rows = design.component_pairings;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto document = document_unique_ids.find(rows[i].physical_document_id);
    if (document == document_unique_ids.end() || rows[i].parameters.empty() || !is_connector(rows[i])) continue;
    // Physical documents of one logical document share its unique id, so one component id can
    // collect several rows. Walking the rows upwards keeps each list ascending, which pairing
    // relies on for its order.
    index.connector_components[std::string(document->second)][rows[i].component_source_id].push_back(i);
  }

  for (const auto& net : compiled.nets) {
    if (net.scope != "compiled_flat") continue;
    project::ChildNetFacts facts;
    facts.label = std::string(label);
    facts.net_key = net.id;
    facts.net_name = net.name;
    for (const auto& item : net.items) {
      if (!counted(item)) continue;
      ++facts.item_count;
      if (item.kind == "pin") ++facts.pin_count;
      // A name source is counted as an item too: two pins, a net label and a wire give an item
      // count of 3, a pin count of 2 and a named net.
      if (const auto kind = name_source_kind(item.kind)) {
        const auto logical = logical_of_physical.find(item.physical_document_id);
        facts.name_sources.push_back({item.name, logical == logical_of_physical.end() ? std::string() : std::string(logical->second),
                                      item.object_id, *kind});
      }
    }
    facts.unnamed = facts.name_sources.empty();
    index.net_facts.insert_or_assign(net.id, std::move(facts));
  }

  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const auto& pin : rows[i].pins) {
      if (!pin.net_key) continue;
      // A single pin on an unknown net rejects the whole board, so every net in pin_nets has its
      // facts in a returned index. Pins without a net are merely skipped.
      if (!index.net_facts.contains(*pin.net_key)) return std::unexpected(ChildCompileError{ChildCompileError::PinOffFlatNets{}});
      // If a row repeats a pin identity, the first net stays.
      index.pin_nets.try_emplace(ChildPinKey{i, pin.pin_source_identity}, *pin.net_key);
    }
  }
  return index;
}

ConnectorPairing pair_module_connectors(std::span<const mbsdoc::LogicalComponent> connectors, const ChildJoinIndex& index) {
  ConnectorPairing pairing;
  std::unordered_set<std::size_t> taken;
  for (const mbsdoc::LogicalComponent& connector : connectors) {
    const auto source = find_parameter_value(connector.parameters, "SourceId");
    // SourceId must be present and not empty, while ParentSourceId need only be present.
    if (!source || source->empty()) continue;
    const auto parent = find_parameter_value(connector.parameters, "ParentSourceId");
    if (!parent || index.connector_components.empty()) continue;
    const auto document = index.connector_components.find(*parent);
    if (document == index.connector_components.end()) continue;
    const auto components = document->second.find(*source);
    if (components == document->second.end()) continue;
    for (const std::size_t component : components->second) {
      // Each board row serves one connector at most. If two connectors name the same ids and the
      // rows are 4 and 7, the first takes 4 and the second 7; a third stays unpaired. The result
      // thus depends on the order of the connectors.
      if (taken.insert(component).second) {
        pairing.emplace(connector.id, component);
        break;
      }
    }
  }
  return pairing;
}

}  // namespace norvex::multiboard::netlist
