/*
 * Resolves key texts to objects of the logical graph in two steps: an id map gives a place made of
 * list positions, and the positions are followed into the graph's vectors. A key absent from its
 * map gives null, while a position outside its list is a broken invariant. Components, pins and
 * entries are reached through their owner, whose list is picked by kind. The two whole-graph walks
 * skip the maps and return their list only if the counts, and for entries the scopes too, agree
 * with the maps.
 */
#include "multiboard/mbsdoc/lookups.hpp"

#include <string>

#include "core/checked_reserve.hpp"
#include "platform/invariant.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

template <class Map>
const typename Map::mapped_type* find_in(const Map& map, std::string_view key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

template <class List>
const typename List::value_type& at_position(const List& list, std::size_t position) {
  platform::check_invariant(position < list.size(), "an id map position lies outside its list");
  return list[position];
}

// Callers pass the spans of a temporary OwnerMembers. The returned reference is to the viewed
// element, so it stays good after the span is gone.
template <class T>
const T& at_position(std::span<const T> list, std::size_t position) {
  platform::check_invariant(position < list.size(), "an id map position lies outside its list");
  return list[position];
}

template <class Owner>
OwnerMembers members_of(const std::vector<Owner>& owners, std::size_t owner) {
  // Has to be a reference: the returned spans view this record's own vectors and would dangle if
  // it were a copy.
  const Owner& record = at_position(owners, owner);
  return {record.components, record.entries};
}

}  // namespace

// The owner position counts within the list of its kind, so owner 1 as a module and owner 1 as a
// connection are different objects.
OwnerMembers owner_components_and_entries(const LogicalGraph& graph, MemberOwnerKind kind, std::size_t owner) {
  switch (kind) {
    case MemberOwnerKind::module:
      return members_of(graph.modules, owner);
    case MemberOwnerKind::virtual_module:
      return members_of(graph.virtual_modules, owner);
    case MemberOwnerKind::placeable_component:
      return members_of(graph.placeable_components, owner);
    case MemberOwnerKind::connection:
      return members_of(graph.connections, owner);
  }
  platform::invariant_failure("unknown member owner kind");
}

const LogicalModule* find_module_by_key(const LogicalGraph& graph, std::string_view key) {
  const std::size_t* position = find_in(graph.module_index, key);
  return position == nullptr ? nullptr : &at_position(graph.modules, *position);
}

const LogicalConnection* find_connection_by_key(const LogicalGraph& graph, std::string_view key) {
  const std::size_t* position = find_in(graph.connection_index, key);
  return position == nullptr ? nullptr : &at_position(graph.connections, *position);
}

// The place leads to the owner first, then to the component inside it: SYS\5\51 in the tests goes
// through kind connection and owner 1 to component 0.
const LogicalComponent* find_component_by_key(const LogicalGraph& graph, std::string_view key) {
  const ComponentPlace* place = find_in(graph.component_index, key);
  if (place == nullptr) return nullptr;
  return &at_position(owner_components_and_entries(graph, place->owner_kind, place->owner).components,
                      place->component);
}

const LogicalPin* find_pin_by_key(const LogicalGraph& graph, std::string_view key) {
  const PinPlace* place = find_in(graph.pin_index, key);
  if (place == nullptr) return nullptr;
  const LogicalComponent& component =
      at_position(owner_components_and_entries(graph, place->owner_kind, place->owner).components, place->component);
  return &at_position(component.pins, place->pin);
}

const LogicalEntry* find_entry_by_key(const LogicalGraph& graph, std::string_view key) {
  const EntryPlace* place = find_in(graph.entry_index, key);
  if (place == nullptr) return nullptr;
  return &at_position(owner_components_and_entries(graph, place->owner_kind, place->owner).entries, place->entry);
}

const LogicalEntry* find_entry_of_pin(const LogicalGraph& graph, std::string_view pin_key) {
  const ObjectId* entry = find_in(graph.entry_of_pin, pin_key);
  if (entry == nullptr) return nullptr;
  // The map holds the entry's id, not its place, so a second lookup follows. Making this key text
  // replaces the thread's buffer, which pin_key may itself view, so pin_key must not be read from
  // here on.
  return find_entry_by_key(graph, object_id_key_text(*entry));
}

std::vector<const LogicalPin*> pins_of_unique_keys(const LogicalGraph& graph) {
  std::vector<const LogicalPin*> pins;
  // With repeated keys the walk finds more pins than the map holds, so this is a starting
  // capacity, not a limit.
  core::reserve_bounded(pins, graph.pin_index.size());
  const auto add = [&](const auto& owners) {
    for (const auto& owner : owners) {
      for (const LogicalComponent& component : owner.components) {
        for (const LogicalPin& pin : component.pins) pins.push_back(&pin);
      }
    }
  };
  add(graph.modules);
  add(graph.virtual_modules);
  add(graph.placeable_components);
  add(graph.connections);
  // The pin map keeps the first pin of each key, so it holds one entry per pin exactly when no
  // key repeats.
  if (pins.size() != graph.pin_index.size()) pins.clear();
  return pins;
}

std::vector<const LogicalEntry*> entries_of_unique_keys(const LogicalGraph& graph) {
  std::vector<const LogicalEntry*> entries;
  core::reserve_bounded(entries, graph.entry_index.size());
  std::size_t pins = 0;
  bool one_scope = true;
  const auto add = [&](const auto& owners) {
    for (const auto& owner : owners) {
      for (const LogicalEntry& entry : owner.entries) {
        entries.push_back(&entry);
        pins += entry.pins.size();
        for (const ObjectId& pin : entry.pins) one_scope = one_scope && pin.scope == graph.scope;
      }
    }
  };
  add(graph.modules);
  add(graph.virtual_modules);
  add(graph.placeable_components);
  add(graph.connections);
  // An entry lists the pins the pin map sends to its id. With one entry per key text, and pin
  // texts that differ as their ids do, each listed pin's map entry then finds this entry; the
  // count tells that no pin of the map is listed twice or missing.
  if (entries.size() != graph.entry_index.size() || !one_scope || pins != graph.entry_of_pin.size()) entries.clear();
  return entries;
}

const LogicalPinPair* find_connection_pin_target(const LogicalGraph& graph, std::string_view pin_pair_key) {
  const PinPairPlace* place = find_in(graph.pin_pair_index, pin_pair_key);
  if (place == nullptr) return nullptr;
  const LogicalConnection& connection = at_position(graph.connections, place->connection);
  // The stored position counts along this combined chain, not within one of the connection's own
  // lists. The chain is local but its elements are pointers, so the pin pair returned below does
  // not depend on it.
  const auto chain = all_entries_connections(connection);
  const LogicalEntriesConnection* link = at_position(chain, place->entries_connection);
  const LogicalPhysicalConnection& physical = at_position(link->physical_connections, place->physical_connection);
  return physical.pin_pair ? &*physical.pin_pair : nullptr;
}

}  // namespace norvex::multiboard::mbsdoc
