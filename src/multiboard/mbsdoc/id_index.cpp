/*
 * Builds the finished logical graph of a document by reading its JSON twice. The first read
 * reports to a private sink and fills the id registry and the pending rows that map pins to
 * entries; these are settled into one entry per pin and handed to the second read, whose graph and
 * diagnostics are the ones kept. The reports on shared ids and on pins with several entries then
 * run on the second context, the lookup maps are filled from the graph, and the pin pair check
 * comes last because it needs the finished map from pin to entry.
 */
#include "multiboard/mbsdoc/id_index.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "core/checked_reserve.hpp"
#include "multiboard/mbsdoc/json/text_utilities.hpp"
#include "multiboard/mbsdoc/logical_reader.hpp"
#include "multiboard/mbsdoc/read_context.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

using Severity = MultiboardDiagnosticSeverity;

// Settles each pin on the entry of its last resolvable row. A pin met again keeps its place in
// pairs and only its entry is replaced: rows P1-E1, P2-E1, P1-E2 give P1-E2, P2-E1. A row whose
// pin or entry does not resolve is skipped, so it cannot displace an earlier one.
PinEntryAssignment assign_pins_to_entries(const LogicalReadContext& first) {
  PinEntryAssignment assignment;
  for (const PendingEntryPinRow& row : first.pending_entry_pin_rows) {
    auto [pin, entry] = resolve_entry_pin_row(first.id_registry, row.owner, row.key, row.value);
    if (!pin || !entry) continue;
    if (const auto found = assignment.pair_index.find(*pin); found != assignment.pair_index.end()) {
      assignment.pairs[found->second].second = std::move(*entry);
    } else {
      // The index takes its copy of the pin before the next line moves the pin away, and size() is
      // read before the pair is added, so it is the position the pair will have.
      assignment.pair_index.emplace(*pin, assignment.pairs.size());
      assignment.pairs.emplace_back(std::move(*pin), std::move(*entry));
    }
  }
  // Filled only once the pairs are settled, so that no pin is listed under an entry that a later
  // row replaced.
  for (const auto& [pin, entry] : assignment.pairs) assignment.pins_by_entry[entry].push_back(pin);
  return assignment;
}

void report_same_kind_collisions(LogicalReadContext& context) {
  for (const IdKindTable& table : context.id_registry.tables) {
    const std::string_view kind = logical_object_kind_name(table.kind);
    for (std::int32_t number : table.number_order) {
      const auto& objects = table.by_number.at(number);
      // Starts at the second object: three objects under one number give two diagnostics, each
      // naming the later object.
      for (std::size_t i = 1; i < objects.size(); ++i) {
        push_reader_diagnostic(context, MultiboardCode::id_collision_same_kind,
                               fmt::format("{} id {} is used by more than one {}", kind, number, kind),
                               {std::string(kind), format_object_id(objects[i]), std::to_string(number), std::nullopt});
        context.graph.complete = false;
      }
    }
  }
}

void report_cross_kind_ids(LogicalReadContext& context) {
  // Ordered by number, so that the reports come out in ascending order of the id.
  std::map<std::int32_t, std::vector<LogicalObjectKind>> kinds_of_number;
  for (const IdKindTable& table : context.id_registry.tables) {
    for (std::int32_t number : table.number_order) kinds_of_number[number].push_back(table.kind);
  }
  for (auto& [number, kinds] : kinds_of_number) {
    if (kinds.size() < 2) continue;
    // Sorted by name so that the joined text does not depend on the order of the registry's
    // tables.
    std::stable_sort(kinds.begin(), kinds.end(), [](LogicalObjectKind a, LogicalObjectKind b) {
      return logical_object_kind_name(a) < logical_object_kind_name(b);
    });
    std::string joined;
    std::size_t not_pin_pair = 0;
    for (LogicalObjectKind kind : kinds) {
      if (!joined.empty()) joined += ", ";
      joined += logical_object_kind_name(kind);
      if (kind != LogicalObjectKind::pin_pair) ++not_pin_pair;
    }
    // Pin pairs do not count here. A number shared by a pin pair and one other kind is only
    // reported, while two other kinds, with or without a pin pair, also mark the graph incomplete.
    if (not_pin_pair >= 2) {
      push_reader_diagnostic(context, MultiboardCode::id_collision_cross_kind,
                             fmt::format("id {} is shared by kinds {}; Norvex refuses a document where two objects "
                                         "other than a pin pair share an id",
                                         number, joined),
                             {joined, std::nullopt, std::to_string(number), std::nullopt});
      context.graph.complete = false;
    } else {
      push_reader_diagnostic(context, MultiboardCode::id_shared_across_kinds,
                             fmt::format("id {} is shared by kinds {}; Norvex keeps the object that is not a pin "
                                         "pair, and references resolve by kind",
                                         number, joined),
                             {joined, std::nullopt, std::to_string(number), std::nullopt});
    }
  }
}

void report_pins_of_several_entries(LogicalReadContext& context) {
  for (const PinEntryMapping& mapping : context.pin_entry_mappings) {
    std::vector<std::string> keys;
    core::reserve_bounded(keys, mapping.entries.size());
    for (const ObjectId& entry : mapping.entries) keys.push_back(format_object_id(entry));
    // Taken before the sort, while the mapping's last entry is still at the back. Entries E2, E1,
    // E2 have the winner E2, and two keys remain once repeats are dropped, so the text counts two
    // entries. E1, E1 leaves one key and no report.
    const std::string winner = keys.back();
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.size() < 2) continue;
    push_reader_diagnostic(context, MultiboardCode::pin_mapped_to_multiple_entries,
                           fmt::format("pin {} is mapped to {} entries; the last row wins ({})", mapping.pin_key,
                                       keys.size(), winner),
                           {std::string("entry_pin_map"), mapping.pin_key, std::nullopt, std::nullopt});
  }
}

// Adds one direction only, so callers add the reverse themselves. A link added twice is stored
// twice.
void add_object_link(KeyTextMap<std::vector<ObjectId>>& links, const ObjectId& key,
                     const ObjectId& value) {
  links[format_object_id(key)].push_back(value);
}

// Records where the components, pins and entries of one owner sit, as positions in its vectors
// rather than pointers, so reordering those vectors later would make the places wrong. try_emplace
// keeps the first place found for an id, which means the order in which owners are visited decides
// where a duplicate id leads.
template <class Owner>
void index_owner_members(LogicalGraph& graph, MemberOwnerKind kind, std::size_t owner, const Owner& record) {
  for (std::size_t c = 0; c < record.components.size(); ++c) {
    const LogicalComponent& component = record.components[c];
    graph.component_index.try_emplace(format_object_id(component.id), ComponentPlace{kind, owner, c});
    for (std::size_t n = 0; n < component.pins.size(); ++n) {
      graph.pin_index.try_emplace(format_object_id(component.pins[n].id), PinPlace{kind, owner, c, n});
    }
  }
  for (std::size_t e = 0; e < record.entries.size(); ++e) {
    graph.entry_index.try_emplace(format_object_id(record.entries[e].id), EntryPlace{kind, owner, e});
  }
}

// The visiting order matters for duplicates: a component id used both in a module and in a
// connection leads to the module. module_index differs, since insert_or_assign lets the last
// module with an id win.
void build_id_maps(LogicalGraph& graph, const PinEntryAssignment& assignment) {
  for (const auto& [pin, entry] : assignment.pairs) graph.entry_of_pin.insert_or_assign(format_object_id(pin), entry);
  for (std::size_t m = 0; m < graph.modules.size(); ++m) {
    graph.module_index.insert_or_assign(format_object_id(graph.modules[m].id), m);
  }
  for (std::size_t m = 0; m < graph.modules.size(); ++m) {
    index_owner_members(graph, MemberOwnerKind::module, m, graph.modules[m]);
  }
  for (std::size_t v = 0; v < graph.virtual_modules.size(); ++v) {
    index_owner_members(graph, MemberOwnerKind::virtual_module, v, graph.virtual_modules[v]);
  }
  for (std::size_t p = 0; p < graph.placeable_components.size(); ++p) {
    index_owner_members(graph, MemberOwnerKind::placeable_component, p, graph.placeable_components[p]);
  }
  for (std::size_t c = 0; c < graph.connections.size(); ++c) {
    const LogicalConnection& connection = graph.connections[c];
    graph.connection_index.try_emplace(format_object_id(connection.id), c);
    index_owner_members(graph, MemberOwnerKind::connection, c, connection);
    // The middle position of a PinPairPlace counts along this chain, so a lookup has to go through
    // all_entries_connections of the same connection to find the pair again.
    const auto chain = all_entries_connections(connection);
    for (std::size_t l = 0; l < chain.size(); ++l) {
      const LogicalEntriesConnection& link = *chain[l];
      if (link.entry1 && link.entry2) {
        add_object_link(graph.entry_links, *link.entry1, *link.entry2);
        add_object_link(graph.entry_links, *link.entry2, *link.entry1);
      }
      for (std::size_t p = 0; p < link.physical_connections.size(); ++p) {
        const auto& pair = link.physical_connections[p].pin_pair;
        if (!pair) continue;
        graph.pin_pair_index.try_emplace(format_object_id(pair->id), PinPairPlace{c, l, p});
        // A pair that lacks one of its pins still has its place recorded above, but contributes no
        // links.
        if (pair->pin1.pin && pair->pin2.pin) {
          add_object_link(graph.pin_pair_links, *pair->pin1.pin, *pair->pin2.pin);
          add_object_link(graph.pin_pair_links, *pair->pin2.pin, *pair->pin1.pin);
        }
      }
    }
  }
}

// Compares the pins of each pair with the entries of the link that holds it: pin1 has to be mapped
// to entry1 and pin2 to entry2. A side without a pin, without an entry or whose pin has no mapping
// is passed over. It reads entry_of_pin, so it has to run after build_id_maps.
void check_pin_pair_sides(LogicalReadContext& context) {
  LogicalGraph& graph = context.graph;
  if (graph.entry_of_pin.empty()) return;
  for (const LogicalConnection& connection : graph.connections) {
    for (const LogicalEntriesConnection* link : all_entries_connections(connection)) {
      for (const LogicalPhysicalConnection& physical : link->physical_connections) {
        if (!physical.pin_pair) continue;
        const LogicalPinPair& pair = *physical.pin_pair;
        const std::pair<const std::optional<ObjectId>*, const std::optional<ObjectId>*> sides[] = {
            {&pair.pin1.pin, &link->entry1}, {&pair.pin2.pin, &link->entry2}};
        for (const auto& [pin, entry] : sides) {
          if (!*pin || !*entry) continue;
          const auto stored = graph.entry_of_pin.find(format_object_id(**pin));
          if (stored == graph.entry_of_pin.end() || stored->second == **entry) continue;
          push_reader_diagnostic(context, MultiboardCode::pin_pair_side_mismatch,
                                 "pin1 is not on the entry1 side or pin2 is not on the entry2 side",
                                 {std::string("pin_pair"), format_object_id(pair.id), std::nullopt, std::nullopt});
          // One report covers the pair, even when both sides disagree.
          break;
        }
      }
    }
  }
}

}  // namespace

// A later string member overrides an earlier one, and members of other types are ignored: "a"
// followed by 5 gives a. Emptiness is tested on the last string alone, so "a" followed by an empty
// text gives no id.
std::optional<std::string> json_unique_id(const LenientJsonObject& root) {
  const std::string* last = nullptr;
  for (const auto& [key, value] : root.members) {
    if (names_equal_ignore_ascii_case(key, "uniqueId") && value.is_string()) last = &value.as_string();
  }
  if (last == nullptr || last->empty()) return std::nullopt;
  return *last;
}

LogicalGraph index_logical_document(const LenientJsonObject& root, MbsDocDiagnosticSink& sink,
                                    const std::optional<std::string>& document_name) {
  const std::optional<std::string> unique_id = json_unique_id(root);
  const std::string scope = unique_id ? *unique_id : document_name.value_or("");

  // The collecting pass: its model and diagnostics are dropped, its registry and rows kept.
  MbsDocDiagnosticSink first_sink;
  LogicalReadContext first;
  first.scope = scope;
  first.sink = &first_sink;
  first.document_label = document_name;
  first.collecting_ids = true;
  read_logical_document(first, root);

  LogicalReadContext second;
  second.scope = scope;
  second.sink = &sink;
  second.document_label = document_name;
  second.collecting_ids = false;
  // Has to come before the two moves below, because it resolves the rows of the first context
  // against that context's registry.
  second.pin_entry_assignment = assign_pins_to_entries(first);
  second.id_registry = std::move(first.id_registry);
  second.pending_entry_pin_rows = std::move(first.pending_entry_pin_rows);

  // A null uniqueId counts as absent and leads only to the report after this loop. A number leads
  // to both reports when no string member supplies the id.
  for (const auto& [key, value] : root.members) {
    if (names_equal_ignore_ascii_case(key, "uniqueId") && !value.is_string() && !value.is_null()) {
      push_reader_diagnostic(second, MultiboardCode::field_type_mismatch, "logical.json uniqueId is not a string",
                             {std::string("document"), std::nullopt, std::string("/uniqueId"), std::nullopt});
    }
  }
  if (!unique_id) {
    push_reader_diagnostic(second, MultiboardCode::unique_id_missing,
                           fmt::format("logical.json has no uniqueId; ids are scoped by '{}'", scope),
                           {std::string("document"), std::nullopt, std::string("uniqueId"), std::nullopt});
  }

  read_logical_document(second, root);
  report_same_kind_collisions(second);
  report_cross_kind_ids(second);
  report_pins_of_several_entries(second);
  // Emptied only now, because report_pins_of_several_entries reads the mappings.
  second.pin_entry_mappings.clear();
  second.pin_entry_mapping_index.clear();
  second.pin_external_net_names.clear();

  // The graph leaves the context while its maps are built and goes back afterwards, because
  // check_pin_pair_sides reads it, and reports, through the context.
  LogicalGraph graph = std::move(second.graph);
  graph.scope = scope;
  build_id_maps(graph, second.pin_entry_assignment);
  second.graph = std::move(graph);
  check_pin_pair_sides(second);
  // A member of a local object is not moved implicitly on return; without std::move the whole
  // graph would be copied.
  return std::move(second.graph);
}

}  // namespace norvex::multiboard::mbsdoc
