#pragma once

// Lookups of the logical model by the key text of an ObjectId, through the id maps; each
// result points into the graph and lives as long as it does.

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "multiboard/mbsdoc/logical_model.hpp"

namespace norvex::multiboard::mbsdoc {

const LogicalModule* find_module_by_key(const LogicalGraph& graph, std::string_view key);
const LogicalConnection* find_connection_by_key(const LogicalGraph& graph, std::string_view key);
const LogicalComponent* find_component_by_key(const LogicalGraph& graph, std::string_view key);
const LogicalPin* find_pin_by_key(const LogicalGraph& graph, std::string_view key);
// The entry the entry pin maps assign to the pin with this key text.
const LogicalEntry* find_entry_of_pin(const LogicalGraph& graph, std::string_view pin_key);
const LogicalEntry* find_entry_by_key(const LogicalGraph& graph, std::string_view key);
// The pin pair with this key text; none also when its physical connection holds none.
const LogicalPinPair* find_connection_pin_target(const LogicalGraph& graph, std::string_view pin_pair_key);

// Every pin of the owners' components in the order the id maps enter them (modules, virtual
// modules, placeable components, then connections), when no two pins share a key text: each is
// then the pin its key finds, so a walk in this order reads them without a lookup. Empty when a
// key repeats.
std::vector<const LogicalPin*> pins_of_unique_keys(const LogicalGraph& graph);

// Every entry of the owners, in the same order, when each pin an entry lists is a pin whose
// entry (find_entry_of_pin) is that entry: no two entries share a key text, every listed pin
// shares the document's scope, and the entries list as many pins as the pin-to-entry map holds.
// Empty otherwise.
std::vector<const LogicalEntry*> entries_of_unique_keys(const LogicalGraph& graph);

struct OwnerMembers {
  std::span<const LogicalComponent> components;
  std::span<const LogicalEntry> entries;
};
OwnerMembers owner_components_and_entries(const LogicalGraph& graph, MemberOwnerKind kind, std::size_t owner);

}  // namespace norvex::multiboard::mbsdoc
