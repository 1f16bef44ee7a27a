/*
 * Builds the links, pin rows, entry coverage and name-loop diagnostics of a multiboard document.
 * The resolver is first primed with the known pin and entry records; the connections are then
 * walked to make links, whose derived names come from the resolver, and the finished links are
 * grouped by pin before the pin rows are emitted. The resolver follows a pin's name from pin to
 * pin and caches the outcome by position, so links and pin rows share the same answers. Loops are
 * noted while names are resolved, so the diagnostics are made last.
 */
#include "multiboard/netlist/net_graph_pins.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "core/checked_reserve.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/netlist/grouped_members.hpp"

namespace norvex::multiboard::netlist {

namespace {

using mbsdoc::LogicalConnection;
using mbsdoc::LogicalConnectionKind;
using mbsdoc::LogicalEntriesConnection;
using mbsdoc::LogicalPhysicalConnection;
using mbsdoc::LogicalPin;
using mbsdoc::ObjectId;
using mbsdoc::PhysicalConnectionKind;

bool electrical(LogicalConnectionKind kind) {
  return kind == LogicalConnectionKind::direct || kind == LogicalConnectionKind::wire ||
         kind == LogicalConnectionKind::wire_group;
}

// An entry's connection is found through the parent part of its own id; an id without a parent, or
// a parent that names no connection, gives null.
const LogicalConnection* connection_of_entry(const mbsdoc::MbsDocument& document, const mbsdoc::LogicalEntry& entry) {
  const auto parent = mbsdoc::parent_object_id(entry.id);
  return parent ? mbsdoc::find_connection(document, *parent) : nullptr;
}

EntriesConnectionMap entries_connection_map(const mbsdoc::LogicalGraph& graph) {
  EntriesConnectionMap map;
  const auto visit = [&](const LogicalConnection& connection) {
    for (const auto* list : {&connection.entries_connections, &connection.inter_connected_entries_connections}) {
      for (const LogicalEntriesConnection& entries : *list) {
        // The last write wins, so the order of visits decides which connection an entry leads to.
        // The values point into the graph, which must stay unchanged while the map is used.
        if (entries.entry1) map.insert_or_assign(*entries.entry1, &entries);
        if (entries.entry2) map.insert_or_assign(*entries.entry2, &entries);
      }
    }
  };
  for (const LogicalConnection& connection : graph.connections) {
    if (electrical(connection.kind)) visit(connection);
  }
  // Visited second on purpose: an entry named by both a wire and a non-electrical connection ends
  // up mapped to the latter. Merging the two loops would let the document order decide instead.
  for (const LogicalConnection& connection : graph.connections) {
    if (!electrical(connection.kind)) visit(connection);
  }
  return map;
}

}  // namespace

std::optional<std::string> stored_pin_name(const LogicalPin& pin) {
  for (const mbsdoc::LogicalParameter& parameter : pin.parameters) {
    if (parameter.name == "ExternalNetName") return parameter.value;
  }
  return std::nullopt;
}

namespace {

// Tests that the parameter is present, whatever its value, so a pin with an empty stored name
// still lets the walk go on while a pin without the parameter stops it.
bool has_stored_name(const LogicalPin& pin) {
  return std::any_of(pin.parameters.begin(), pin.parameters.end(),
                     [](const mbsdoc::LogicalParameter& parameter) { return parameter.name == "ExternalNetName"; });
}

}  // namespace

SnapshotNameResolver::SnapshotNameResolver(const mbsdoc::MbsDocument& document,
                                           const EntriesConnectionMap& entries_connections)
    : document_(document), entries_connections_(entries_connections) {}

const SnapshotNameResolver::IdMap& SnapshotNameResolver::far_ends_of(const LogicalConnection& connection) {
  const auto [slot, fresh] = far_ends_.try_emplace(connection.id);
  // The slot is made before the scan, so a connection without usable internal pairs is remembered
  // as an empty map and not scanned again.
  if (!fresh) return slot->second;
  for (const LogicalEntriesConnection& entries : connection.connection_entries_connections) {
    for (const LogicalPhysicalConnection& physical : entries.physical_connections) {
      if (physical.kind != PhysicalConnectionKind::internal || !physical.pin_pair) continue;
      const auto& pair = *physical.pin_pair;
      if (!pair.pin1.pin || !pair.pin2.pin) continue;
      // Stored in both directions, so either end finds the other. try_emplace keeps the first pair
      // that names a pin: after A-B, a later A-C leaves A leading to B but still adds C leading to
      // A.
      slot->second.try_emplace(*pair.pin1.pin, *pair.pin2.pin);
      slot->second.try_emplace(*pair.pin2.pin, *pair.pin1.pin);
    }
  }
  return slot->second;
}

const ObjectId* SnapshotNameResolver::harness_far_end(const mbsdoc::LogicalEntry& entry, const ObjectId& pin) {
  const LogicalConnection* connection = connection_of_entry(document_, entry);
  if (connection == nullptr || connection->kind != LogicalConnectionKind::harness) return nullptr;
  const IdMap& ends = far_ends_of(*connection);
  const auto found = ends.find(pin);
  return found == ends.end() ? nullptr : &found->second;
}

// The next pin of the chain from `pin`; `routed` tells whether a route applied at all, so that a
// route whose far pin is missing ends the walk with the current pin's own name.
const LogicalPin* SnapshotNameResolver::next_pin(const LogicalPin& pin, std::size_t at, bool& routed) {
  routed = false;
  const mbsdoc::LogicalEntry* entry = entry_at(at, pin.id);
  if (entry == nullptr) return nullptr;
  // A pin on a harness's own system entry jumps straight to its far end. Without a far end it
  // falls through to the route over the entries connection below.
  if (entry->is_connection_entry && entry->is_system) {
    if (const ObjectId* far = harness_far_end(*entry, pin.id)) {
      routed = true;
      return pin_record(*far);
    }
  }
  const auto entries = entries_connections_.find(entry->id);
  if (entries == entries_connections_.end()) return nullptr;
  for (const LogicalPhysicalConnection& physical : entries->second->physical_connections) {
    if (!physical.pin_pair) continue;
    const auto& pair = *physical.pin_pair;
    // The first pair that holds this pin settles the step: from here on each failure returns null
    // and no later pair is tried.
    if (pair.pin1.pin != pin.id && pair.pin2.pin != pin.id) continue;
    // The pair's other pin, by address: only a pair with exactly one leads on.
    const ObjectId* other = nullptr;
    std::size_t others = 0;
    for (const auto* end : {&pair.pin1.pin, &pair.pin2.pin}) {
      if (*end && **end != pin.id) {
        other = &**end;
        ++others;
      }
    }
    // At least one end is this pin, so the count is 0 when the other end is absent or is the same
    // pin again, and 1 otherwise.
    if (others != 1) return nullptr;
    const mbsdoc::LogicalEntry* other_entry = pin_entry(*other);
    // The step crosses the pair and then the harness behind it: pin p wired to q, with q on an
    // inter-connection entry whose harness pairs q with r, leads to r.
    if (other_entry == nullptr || !other_entry->is_inter_connection) return nullptr;
    const ObjectId* far = harness_far_end(*other_entry, *other);
    if (far == nullptr) return nullptr;
    routed = true;
    return pin_record(*far);
  }
  return nullptr;
}

std::size_t SnapshotNameResolver::state_of(const ObjectId& pin) {
  const auto [position, entered] = pins_.intern(pin);
  // Keeps states_ in step with pins_, one state per position. Entering a pin can move the states,
  // so code that may enter another pin has to hold positions, not references.
  if (entered) states_.emplace_back();
  return position;
}

void SnapshotNameResolver::know_records(std::span<const LogicalPin* const> pins) {
  core::reserve_bounded(pins_, pins.size());
  core::reserve_bounded(states_, pins.size());
  for (const LogicalPin* pin : pins) {
    PinState& state = states_[state_of(pin->id)];
    state.record = pin;
    // Spares record_at the lookup by key text for these pins; ids that are not listed are still
    // looked up on demand.
    state.record_known = true;
  }
}

void SnapshotNameResolver::know_entries(std::span<const mbsdoc::LogicalEntry* const> entries) {
  for (const mbsdoc::LogicalEntry* entry : entries) {
    for (const ObjectId& pin : entry->pins) {
      PinState& state = states_[state_of(pin)];
      // If two of the given entries list the same pin, the later one is kept.
      state.entry = entry;
      state.entry_known = true;
    }
  }
}

const LogicalPin* SnapshotNameResolver::record_at(std::size_t position, const ObjectId& pin) {
  PinState& state = states_[position];
  // The flag is separate from the pointer so that a failed lookup is cached too: a null record
  // with record_known set means the pin has none.
  if (!state.record_known) {
    state.record = mbsdoc::find_pin_by_key(document_.graph, mbsdoc::object_id_key_text(pin));
    state.record_known = true;
  }
  return state.record;
}

const mbsdoc::LogicalEntry* SnapshotNameResolver::entry_at(std::size_t position, const ObjectId& pin) {
  PinState& state = states_[position];
  if (!state.entry_known) {
    state.entry = mbsdoc::find_entry_of_pin(document_.graph, mbsdoc::object_id_key_text(pin));
    state.entry_known = true;
  }
  return state.entry;
}

// A walk goes by positions: each pin it reaches is looked up once, and a pin met twice in one
// walk is seen by the walk number it carries instead of a set of id copies.
std::optional<std::string> SnapshotNameResolver::resolve(const LogicalPin& start,
                                                         std::optional<const mbsdoc::LogicalEntry*> entry) {
  const std::size_t first = state_of(start.id);
  // The outer optional tells "not given" from "given as none": a null entry passed in is recorded
  // as known and saves a search that would find nothing.
  if (entry && !states_[first].entry_known) {
    states_[first].entry = *entry;
    states_[first].entry_known = true;
  }
  if (!states_[first].known) {
    // A fresh number makes the marks of earlier walks stale at once, with no need to clear them.
    const std::size_t walk = ++walks_;
    chain_.clear();
    std::optional<std::string> result;
    bool looped = false;
    const LogicalPin* pin = &start;
    std::size_t at = first;
    while (true) {
      // Meeting a pin settled by an earlier walk ends this one with that pin's name and loop flag,
      // so a pin that leads into a known loop is marked as looped as well.
      if (states_[at].known) {
        result = states_[at].name;
        looped = states_[at].cycle;
        break;
      }
      // Reaching a pin without the parameter leaves result empty, and the pins already walked get
      // no name either, even though they have stored names of their own.
      if (!has_stored_name(*pin)) {
        states_[at].known = true;
        break;
      }
      // Back at a pin of this same walk, so the chain has no end to take a name from and result
      // stays empty. This test must come before next_pin, or the loop would not stop.
      if (states_[at].walk == walk) {
        looped = true;
        break;
      }
      bool routed = false;
      const LogicalPin* next = next_pin(*pin, at, routed);
      if (next == nullptr) {
        // The chain ends here and this pin's own stored value names all of it. The pin is not in
        // chain_, so its state is set directly.
        result = stored_pin_name(*pin);
        states_[at].known = true;
        states_[at].name = result;
        break;
      }
      states_[at].walk = walk;
      chain_.push_back(at);
      pin = next;
      at = state_of(pin->id);
    }
    // Everything walked gets the one outcome. With A to B to C and "N" stored on C, A and B both
    // become "N"; with A to B to C and back to B, all three are nameless and flagged, A included
    // though it only leads in.
    for (const std::size_t position : chain_) {
      PinState& state = states_[position];
      state.cycle = state.cycle || looped;
      state.known = true;
      state.name = result;
    }
  }
  PinState& state = states_[first];
  // Only pins that resolve was asked about are listed, once each; a pin merely passed on the way
  // is flagged but not listed until it is itself a start.
  if (state.cycle && !state.reported) {
    state.reported = true;
    report_list_.push_back(start.id);
  }
  return state.known ? state.name : std::nullopt;
}

namespace {

project::NetGraphLink build_link(const LogicalPhysicalConnection& physical, SnapshotNameResolver& resolver) {
  // The caller must have checked that pin_pair is present.
  const auto& pair = *physical.pin_pair;
  project::NetGraphLink link;
  link.id = pair.id;
  std::vector<std::string> names;
  for (const auto* end : {&pair.pin1.pin, &pair.pin2.pin}) {
    if (!*end) continue;
    link.members.push_back(**end);
    if (const LogicalPin* pin = resolver.pin_record(**end)) {
      // An end without a record or a resolved name adds nothing, so names may hold zero, one or
      // two items; two give "N1/N2" in pin order.
      if (auto name = resolver.resolve(*pin)) names.push_back(std::move(*name));
    }
  }
  if (pair.defined_name && !pair.defined_name->empty()) link.defined_name = pair.defined_name;
  if (!names.empty()) {
    std::string joined = names[0];
    for (std::size_t i = 1; i < names.size(); ++i) joined.append("/").append(names[i]);
    link.derived_name = std::move(joined);
  }
  // An empty defined name was left unset above and so counts as none. derived_name is kept even
  // when the defined one wins, and the flag is 1 also when there is no name at all.
  if (link.defined_name) {
    link.name = link.defined_name;
    link.name_flag = 0;
  } else {
    link.name = link.derived_name;
    link.name_flag = 1;
  }
  return link;
}

void collect_physical(const std::vector<LogicalEntriesConnection>& list, bool internal_only,
                      std::vector<const LogicalPhysicalConnection*>& out) {
  for (const LogicalEntriesConnection& entries : list) {
    for (const LogicalPhysicalConnection& physical : entries.physical_connections) {
      if (!internal_only || physical.kind == PhysicalConnectionKind::internal) out.push_back(&physical);
    }
  }
}

// Ids held by address and compared by value: the sets of one connection point into the
// document and its links instead of copying every id.
struct IdByValueHash {
  std::size_t operator()(const ObjectId* id) const { return mbsdoc::ObjectIdHash{}(*id); }
};
struct IdByValueEqual {
  bool operator()(const ObjectId* a, const ObjectId* b) const { return *a == *b; }
};
using IdAddressSet = std::unordered_set<const ObjectId*, IdByValueHash, IdByValueEqual>;

std::vector<project::EntryCoverage> entry_coverage(const mbsdoc::LogicalGraph& graph,
                                                   const std::vector<const ObjectId*>& entry_ids,
                                                   const IdAddressSet& linked) {
  std::vector<project::EntryCoverage> rows;
  for (const ObjectId* id : entry_ids) {
    const mbsdoc::LogicalEntry* entry = mbsdoc::find_entry_by_key(graph, mbsdoc::object_id_key_text(*id));
    // An id that finds no entry gets no row, so the rows can be fewer than the ids.
    if (entry == nullptr) continue;
    project::EntryCoverage row{entry->id, 0, entry->pins.size()};
    // The set hashes and compares the ids themselves, so this pin matches a link's end held at
    // another address. An entry of three pins with two linked gives 2 of 3.
    for (const ObjectId& pin : entry->pins) row.linked_pins += linked.contains(&pin) ? 1 : 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

// The links of each linked pin, in link order, a pin named twice by one link taking it twice:
// the pins' ids are entered once in a table of positions and the links laid out by position,
// instead of a node, an id copy and a list per pin.
class PinLinks {
 public:
  explicit PinLinks(std::span<const project::NetGraphLink> links) : links_(links) {
    std::vector<std::size_t> position_of_row;
    for (std::size_t l = 0; l < links.size(); ++l) {
      for (const ObjectId& pin : links[l].members) {
        position_of_row.push_back(pins_.intern(pin).first);
        link_of_row_.push_back(l);
      }
    }
    // Built after the loop because the number of groups is known only once all pins are entered.
    // With link 0 joining p and q and link 1 joining q and r, the rows carry links 0, 0, 1, 1; q
    // owns rows 1 and 2 and so gets links 0 and 1.
    grouped_.emplace(position_of_row, pins_.size());
  }

  std::vector<ObjectId> of(const ObjectId& pin) const {
    std::vector<ObjectId> ids;
    const auto position = pins_.find(pin);
    if (!position) return ids;
    const std::span<const std::size_t> rows = grouped_->of(*position);
    core::reserve_bounded(ids, rows.size());
    for (const std::size_t row : rows) ids.push_back(links_[link_of_row_[row]].id);
    return ids;
  }

 private:
  // A view, not a copy: the links must outlive this object and must not be added to while it is in
  // use.
  std::span<const project::NetGraphLink> links_;
  project::ObjectIdTable pins_;
  std::vector<std::size_t> link_of_row_;
  std::optional<GroupedMembers> grouped_;
};

template <typename Owner>
void emit_pins(const Owner& owner, SnapshotNameResolver& resolver, const PinLinks& pin_links,
               std::vector<project::NetGraphPin>& out, std::vector<const mbsdoc::LogicalPin*>& records) {
  for (const mbsdoc::LogicalComponent& component : owner.components) {
    for (const LogicalPin& pin : component.pins) {
      project::NetGraphPin row;
      row.pin_id = pin.id;
      row.owner_id = owner.id;
      row.links = pin_links.of(pin.id);
      const mbsdoc::LogicalEntry* entry = resolver.pin_entry(pin.id);
      if (entry != nullptr) row.entry_id = entry->id;
      row.pin_number = pin.number;
      row.pin_name = pin.name;
      row.snapshot_name = stored_pin_name(pin);
      // Passing the entry, even a null one, lets the resolver skip its own search. snapshot_name
      // above is the pin's own value, while this is the one found at the end of its chain.
      row.resolved_snapshot_name = resolver.resolve(pin, entry);
      out.push_back(std::move(row));
      // Pushed once per row, so records[i] belongs to pins[i]; skipping a null record here would
      // shift the ones after it.
      records.push_back(resolver.pin_record(pin.id));
    }
  }
}

}  // namespace

NetGraphPins build_net_graph_pins(const mbsdoc::MbsDocument& document) {
  const mbsdoc::LogicalGraph& graph = document.graph;
  const EntriesConnectionMap entries_connections = entries_connection_map(graph);
  SnapshotNameResolver resolver(document, entries_connections);
  // Done before the first resolve, so that the walks find these records and entries in the table.
  resolver.know_records(mbsdoc::pins_of_unique_keys(graph));
  resolver.know_entries(mbsdoc::entries_of_unique_keys(graph));
  NetGraphPins result;
  // The id maps count the pin pairs and pins, so the rows are laid out once (a repeated id
  // only makes its list grow).
  core::reserve_bounded(result.links, graph.pin_pair_index.size());
  core::reserve_bounded(result.pins, graph.pin_index.size());
  core::reserve_bounded(result.records, graph.pin_index.size());

  for (const LogicalConnection& connection : graph.connections) {
    std::vector<const LogicalPhysicalConnection*> physical;
    collect_physical(connection.entries_connections, false, physical);
    collect_physical(connection.inter_connected_entries_connections, false, physical);
    // For a harness the pairs inside it become links too, but just the internal ones; other kinds
    // of connection do not contribute this list.
    if (connection.kind == LogicalConnectionKind::harness) {
      collect_physical(connection.connection_entries_connections, true, physical);
    }
    // The members named here are the pin pairs' own ids, which outlive this connection's sets
    // (result.links grows while they are taken).
    IdAddressSet linked;
    for (const LogicalPhysicalConnection* item : physical) {
      if (!item->pin_pair) continue;
      result.links.push_back(build_link(*item, resolver));
      result.links.back().connection_id = connection.id;
      result.links.back().kind = item->kind;
      for (const auto* end : {&item->pin_pair->pin1.pin, &item->pin_pair->pin2.pin}) {
        if (*end) linked.insert(&**end);
      }
    }
    std::vector<const ObjectId*> entry_ids;
    IdAddressSet seen_entries;
    for (const auto* list : {&connection.entries_connections, &connection.inter_connected_entries_connections}) {
      for (const LogicalEntriesConnection& entries : *list) {
        for (const auto* entry : {&entries.entry1, &entries.entry2}) {
          // Keeps each entry id once, in the order first met, so an entry shared by several
          // entries connections is counted in one coverage row.
          if (*entry && seen_entries.insert(&**entry).second) entry_ids.push_back(&**entry);
        }
      }
    }
    result.connections.push_back({connection.id, entry_coverage(graph, entry_ids, linked)});
  }

  // Has to follow the connection loop, since it views result.links, which must be complete and no
  // longer grow.
  const PinLinks pin_links(result.links);
  // The order of these four passes fixes the order of the pin rows and of the records beside them.
  for (const auto& owner : graph.modules) emit_pins(owner, resolver, pin_links, result.pins, result.records);
  for (const auto& owner : graph.virtual_modules) emit_pins(owner, resolver, pin_links, result.pins, result.records);
  for (const auto& owner : graph.placeable_components) emit_pins(owner, resolver, pin_links, result.pins, result.records);
  for (const auto& owner : graph.connections) emit_pins(owner, resolver, pin_links, result.pins, result.records);

  // Read after the last emit_pins, as resolving a pin there can still add to the list.
  for (const ObjectId& pin : resolver.report_list()) {
    MultiboardDiagnostic diagnostic;
    const std::string key = mbsdoc::format_object_id(pin);
    diagnostic.message =
        "the ExternalNetName of system pin " + key + " resolves through a harness far-end chain that returns to itself";
    diagnostic.object_id = key;
    diagnostic.code = MultiboardCode::harness_name_cycle;
    diagnostic.severity = resolve_diagnostic_severity(diagnostic.code, std::nullopt, MultiboardDiagnosticSeverity::error);
    result.diagnostics.push_back(std::move(diagnostic));
  }
  return result;
}

}  // namespace norvex::multiboard::netlist
