/*
 * Turns a leniently parsed JSON document into the graph held by a LogicalReadContext.
 * read_logical_document walks the top-level lists in a fixed order and hands their elements to
 * readers that settle the element's id first, then pass it down as the owner of nested parameters,
 * components, pins and entries. An element of the wrong JSON type is skipped rather than ending
 * the read, and graph.complete is cleared where connection data could not be read in full. The
 * context is the shared state: read_components stores pin net names in it that read_conflict looks
 * up later, so conflicts come last. While context.collecting_ids is set, entry pin rows are only
 * queued and linked components are left alone; once it is clear, both are resolved through the id
 * registry.
 */
#include "multiboard/mbsdoc/logical_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "multiboard/mbsdoc/json/general_value.hpp"
#include "multiboard/mbsdoc/json/text_utilities.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

using sv = std::string_view;

// read_external_source hands this table to read_enum_field and stores 0 when no value comes back.
constexpr sv kSourceTypes[] = {"Local", "Managed"};
constexpr sv kEntryTypes[] = {"Male", "Female"};
// Component and entry definitions fall back to 0 when this table yields no value, whereas
// read_logical_entries keeps the absence as an empty optional.
constexpr sv kTerminationTypes[] = {"Connector", "CrimpFerrule", "WireTermination"};

// Ties an element's "$type" string to the kind stored in the graph and to the name its reader
// carries into diagnostics. read_connection compares type_name exactly, including case, and
// records an element whose type is not in the table as unmodeled.
struct ConnectionType {
  sv type_name;
  LogicalConnectionKind kind;
  sv kind_name;
};
constexpr ConnectionType kConnectionTypes[] = {
    {"__logicalDirectConnection", LogicalConnectionKind::direct, "direct_connection"},
    {"__logicalWireConnection", LogicalConnectionKind::wire, "wire_connection"},
    {"__logicalWireGroupConnection", LogicalConnectionKind::wire_group, "wire_group_connection"},
    {"__logicalCableConnection", LogicalConnectionKind::cable, "cable_connection"},
    {"__logicalHarnessConnection", LogicalConnectionKind::harness, "harness_connection"},
};

// Needs no kind_name, unlike ConnectionType, because every physical connection is opened under the
// one reader name "physical_connection".
struct PhysicalType {
  sv type_name;
  PhysicalConnectionKind kind;
};
constexpr PhysicalType kPhysicalTypes[] = {
    {"__logicalPinToPinConnection", PhysicalConnectionKind::pin_to_pin},
    {"__logicalInternalConnection", PhysicalConnectionKind::internal},
    {"__logicalWire", PhysicalConnectionKind::wire},
};

// The one conflict type read field by field; read_conflict keeps other types as unmodeled objects
// with a warning.
constexpr sv kModeledConflictType = "__logicalConflictPinNetName";

// The value of the last member keyed exactly "$type", which decides an element's type.
const LenientJsonValue* decisive_type(const LenientJsonObject& object) {
  const LenientJsonValue* found = nullptr;
  for (const LenientMember& member : object.members) {
    // There is no break on a match, so a later duplicate replaces an earlier one. With "$type"
    // given first as "__logicalWire" and then as 5, the result points to the 5.
    if (member.first == "$type") found = &member.second;
  }
  return found;
}

std::optional<std::string> type_text(const LenientJsonObject& object) {
  const LenientJsonValue* type = decisive_type(object);
  // Only the decisive value counts: if the last "$type" is not a string, the element has no type,
  // even when an earlier duplicate held a usable string.
  if (type == nullptr || !type->is_string()) return std::nullopt;
  return type->as_string();
}

// Only reports. Whether a missing field also makes the graph incomplete differs by field, so
// callers clear graph.complete themselves.
void push_missing_field(LogicalReadContext& context, const JsonObjectReader& reader, std::string_view field,
                        const std::optional<std::string>& object_id) {
  push_reader_diagnostic(context, MultiboardCode::missing_required_field,
                         fmt::format("{} has no '{}'", reader.kind_name, field),
                         {reader.kind_name, object_id, std::string(field), std::nullopt});
}

// --- Entry pin maps and sources -------------------------------------------------------------

// Own id number of a pin -> the pin, for the pins the entry pin maps give either entry of a link.
using LinkPinMap = std::unordered_map<std::int32_t, ObjectId>;

std::optional<ObjectId> read_entry_reference(LogicalReadContext& context, const JsonObjectReader& reader,
                                             std::string_view name) {
  // Absence is tested on its own because an empty number below does not tell a missing field from
  // one with an unusable value. Only real absence gets the missing-field diagnostic.
  if (find_members_ignore_case(reader, name).empty()) {
    push_missing_field(context, reader, name, reader.object_id);
    context.graph.complete = false;
  }
  // keep_nonzero readings are used for entry numbers here, while pin numbers in read_pin_pair_end
  // go through read_i32_field; keep that difference when adding a reference field.
  const auto number = read_i32_field_keep_nonzero(context, reader, name, true);
  if (!number) return std::nullopt;
  return resolve_reference(context, reader, name, LogicalObjectKind::entry, *number, true);
}

// Gives one of four results: an empty end when no number could be read, a placeholder, a number
// with its pin, or a number whose pin stays empty. The number is stored before the lookup, so a
// failed reference still shows what the document asked for.
PinPairEnd read_pin_pair_end(LogicalReadContext& context, const JsonObjectReader& reader, std::string_view name,
                             const std::optional<LinkPinMap>& link_pins) {
  PinPairEnd end;
  const auto number = read_i32_field(context, reader, name, true);
  if (!number) return end;
  end.number = *number;
  // The placeholder number stands for no pin, so it returns before the lookups and never produces
  // a dangling-reference diagnostic.
  if (*number == kPlaceholderPinNumber) {
    end.placeholder = true;
    return end;
  }
  // The general lookup serves two cases: ids are still being collected, or an entry of the link
  // did not resolve and there is no pin map to check against. An empty optional therefore differs
  // from an empty map, which is a real answer and rejects each number that gets this far.
  if (context.collecting_ids || !link_pins) {
    end.pin = resolve_reference(context, reader, name, LogicalObjectKind::pin, *number, true);
    return end;
  }
  // Past this point a pin must belong to one of the link's two entries, not merely exist. If the
  // entries own pins 5 and 7, "pin1": 7 resolves, while "pin1": 9 falls through to the diagnostic
  // even when some component has a pin 9.
  if (const auto found = link_pins->find(*number); found != link_pins->end()) {
    end.pin = found->second;
    return end;
  }
  // Affects the wording only: the message tells a pin that exists but is not mapped to this link's
  // entries from a number that no registered pin has. The reference counts as dangling either way.
  const bool exists = !context.id_registry.registered_objects(LogicalObjectKind::pin, *number).empty();
  push_reader_diagnostic(
      context, MultiboardCode::dangling_reference,
      fmt::format("{} '{}' refers to missing pin {}, which {} mapped to an entry of its link", reader.kind_name, name,
                  *number, exists ? "exists but is not" : "is not a pin"),
      {reader.kind_name, reader.object_id, std::string(name), std::nullopt});
  context.graph.complete = false;
  return end;
}

LogicalPinPair read_pin_pair(LogicalReadContext& context, JsonObjectReader& reader, const ObjectId& physical,
                             const std::optional<LinkPinMap>& link_pins) {
  LogicalPinPair pair;
  // The id has to be settled before the parameters are read, because they are placed under it.
  pair.id = assign_object_id(context, reader, LogicalObjectKind::pin_pair, physical);
  pair.path = reader.path;
  pair.pin1 = read_pin_pair_end(context, reader, "pin1", link_pins);
  pair.pin2 = read_pin_pair_end(context, reader, "pin2", link_pins);
  pair.defined_name = read_string_field(context, reader, "definedName");
  pair.parameters = read_parameters(context, reader, pair.id);
  return pair;
}

// The component of this very owner registered under a number.
std::optional<ObjectId> owner_component(const IdRegistry& registry, const ObjectId& owner, std::int32_t number) {
  for (const ObjectId& id : registry.registered_objects(LogicalObjectKind::component, number)) {
    // A direct child has the owner's scope and the owner's path plus one step. For owner path {3}
    // and number 12, {3, 12} matches, while {4, 12} and {3, 8, 12} do not. The length test must
    // stay ahead of std::equal, which reads as many elements from id.id_path as the owner's path
    // has.
    if (id.scope == owner.scope && id.id_path.size() == owner.id_path.size() + 1 &&
        std::equal(owner.id_path.begin(), owner.id_path.end(), id.id_path.begin())) {
      return id;
    }
  }
  return std::nullopt;
}

// --- Harness definitions ----------------------------------------------------------------------

std::optional<JsonObjectReader> definition_reader(LogicalReadContext& context, const ArrayItem& item,
                                                  std::string_view kind_name) {
  // A definition that is not an object is reported with its path and dropped, leaving
  // graph.complete as it was; the caller goes on with the next array element.
  if (!item.value->is_object()) {
    push_reader_diagnostic(context, MultiboardCode::field_type_mismatch,
                           fmt::format("{} at {} is not a JSON object", kind_name, item.path),
                           {std::string(kind_name), std::nullopt, item.path, std::nullopt});
    return std::nullopt;
  }
  return open_object_reader(context, item.value->as_object(), item.path, kind_name);
}

// A definition's id under its harness definition, without registering it.
ObjectId definition_id(LogicalReadContext& context, JsonObjectReader& reader, const ObjectId& harness) {
  // A definition without a readable id gets number 0 under its harness.
  ObjectId id = child_object_id(harness, read_i32_field_keep_nonzero(context, reader, "id", false).value_or(0));
  // Later field readers put reader.object_id into their diagnostics, so it is set here by hand for
  // definitions that do not go through assign_object_id.
  reader.object_id = format_object_id(id);
  return id;
}

// Reads three lists into one definition. References between them, such as entryDefinitionId,
// entry1 and entry2, stay plain numbers with 0 for absent; nothing here resolves them or checks
// that the target exists.
HarnessDefinition read_harness_definition(LogicalReadContext& context, JsonObjectReader& reader) {
  HarnessDefinition definition;
  definition.id = assign_object_id(context, reader, LogicalObjectKind::harness_definition, std::nullopt);
  definition.path = reader.path;
  definition.source = read_external_source(context, reader);
  for (const ArrayItem& item : read_array_field(context, reader, "componentDefinitions", false)) {
    auto r = definition_reader(context, item, "component_definition");
    if (!r) continue;
    ComponentDefinition d;
    d.id = definition_id(context, *r, definition.id);
    d.path = item.path;
    d.entry_definition_id = read_i32_field_keep_nonzero(context, *r, "entryDefinitionId", false).value_or(0);
    d.termination_type = read_enum_field(context, *r, "terminationType", kTerminationTypes).value_or(0);
    d.is_managed = read_bool_field(context, *r, "isManaged");
    d.design_item_id = read_string_field(context, *r, "designItemId");
    d.source_library_name = read_string_field(context, *r, "sourceLibraryName");
    d.database_table_name = read_string_field(context, *r, "databaseTableName");
    d.vault_guid = read_string_field(context, *r, "vaultGUID");
    d.item_guid = read_string_field(context, *r, "itemGUID");
    d.comment = read_string_field(context, *r, "comment");
    d.matched_harness_id = read_string_field(context, *r, "matchedHarnessId");
    definition.component_definitions.push_back(std::move(d));
  }
  for (const ArrayItem& item : read_array_field(context, reader, "entryDefinitions", false)) {
    auto r = definition_reader(context, item, "entry_definition");
    if (!r) continue;
    EntryDefinition d;
    d.id = definition_id(context, *r, definition.id);
    d.path = item.path;
    d.order = read_i32_field_keep_nonzero(context, *r, "order", false).value_or(0);
    d.termination_type = read_enum_field(context, *r, "terminationType", kTerminationTypes).value_or(0);
    d.entry_type = read_enum_field(context, *r, "entryType", kEntryTypes).value_or(kEntryTypeMale);
    d.designator = read_string_field(context, *r, "designator");
    d.display_designator = read_string_field(context, *r, "displayDesignator");
    d.matched_harness_id = read_string_field(context, *r, "matchedHarnessId");
    definition.entry_definitions.push_back(std::move(d));
  }
  for (const ArrayItem& item : read_array_field(context, reader, "connectionEntriesConnectionDefinitions", false)) {
    auto r = definition_reader(context, item, "connection_entries_connection_definition");
    if (!r) continue;
    ConnectionEntriesConnectionDefinition d;
    // Unlike the component and entry definitions above, this kind goes through assign_object_id
    // and has a LogicalObjectKind of its own.
    d.id = assign_object_id(context, *r, LogicalObjectKind::connection_entries_connection_definition, definition.id);
    d.path = item.path;
    const std::vector<std::string> first = read_string_array_field(context, *r, "connections1");
    const std::vector<std::string> second = read_string_array_field(context, *r, "connections2");
    // Pairs the two name lists by position and stops at the shorter one: connections1 of {"a",
    // "b", "c"} with connections2 of {"x", "y"} gives (a, x) and (b, y). If either list is empty,
    // there are no pairs.
    for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i) d.connections.emplace_back(first[i], second[i]);
    d.order = read_i32_field_keep_nonzero(context, *r, "order", false).value_or(0);
    d.entry1 = read_i32_field_keep_nonzero(context, *r, "entry1", false).value_or(0);
    d.entry2 = read_i32_field_keep_nonzero(context, *r, "entry2", false).value_or(0);
    definition.connection_entries_connection_definitions.push_back(std::move(d));
  }
  return definition;
}

// --- Top-level elements ---------------------------------------------------------------------

LogicalModule read_module(LogicalReadContext& context, JsonObjectReader& reader, const std::string& path) {
  LogicalModule module;
  // Must come first: the pin map, components, entries, parameters and functional blocks below all
  // take module.id as their owner.
  module.id = assign_object_id(context, reader, LogicalObjectKind::module, std::nullopt);
  // The pin map is read ahead of this module's components and entries, so when its rows are
  // resolved the registry must already hold them from earlier id collection. The false means a bad
  // row does not make the graph incomplete.
  module.entry_pin_map = read_entry_pin_map(context, reader, module.id, false);
  module.designator = read_string_field(context, reader, "designator");
  module.title = read_string_field(context, reader, "title");
  module.is_system = read_bool_field(context, reader, "isSystem");
  module.external_source = read_external_source(context, reader);
  module.components = read_components(context, reader, module.id);
  module.entries = read_logical_entries(context, reader, module.id, false);
  module.parameters = read_parameters(context, reader, module.id);
  for (const ArrayItem& item : read_array_field(context, reader, "functionalBlocks", false)) {
    auto r = require_object_reader(context, *item.value, item.path, "functional_block");
    if (!r) continue;
    LogicalFunctionalBlock block;
    // Functional blocks are owned by the module, and a block's parameters by the block, so
    // block.id has to exist before read_parameters is called.
    block.id = assign_object_id(context, *r, LogicalObjectKind::functional_block, module.id);
    block.designator = read_string_field(context, *r, "designator");
    block.title = read_string_field(context, *r, "title");
    block.source = read_string_field(context, *r, "source");
    block.parameters = read_parameters(context, *r, block.id);
    block.path = item.path;
    module.functional_blocks.push_back(std::move(block));
  }
  module.path = path;
  return module;
}

// The entry pin map, components and entries of a placeable component or virtual module.
template <class Owner>
void read_owned_members(LogicalReadContext& context, const JsonObjectReader& reader, Owner& owner) {
  // Expects owner.id to be set already, since all three calls place their objects under it. The
  // two false arguments mark the owner as not a connection: row errors leave graph.complete alone,
  // and entries are not flagged as connection entries.
  owner.entry_pin_map = read_entry_pin_map(context, reader, owner.id, false);
  owner.components = read_components(context, reader, owner.id);
  owner.entries = read_logical_entries(context, reader, owner.id, false);
}

// Requires item.value to be a JSON object; read_logical_document checks that before calling.
void read_connection(LogicalReadContext& context, const ArrayItem& item) {
  const LenientJsonObject& object = item.value->as_object();
  const std::optional<std::string> type = type_text(object);
  const ConnectionType* modelled = nullptr;
  for (const ConnectionType& candidate : kConnectionTypes) {
    // Testing type first keeps an untyped element from being dereferenced. It also means that a
    // non-null modelled implies a type string, which the later *type relies on.
    if (type && *type == candidate.type_name) modelled = &candidate;
  }
  // An unknown or absent type is recorded rather than dropped, and no LogicalConnection is added
  // for it.
  if (modelled == nullptr) {
    record_unmodeled_object(context, object, item.path, LogicalObjectKind::connection, std::nullopt);
    return;
  }
  JsonObjectReader reader = open_object_reader(context, object, item.path, modelled->kind_name);
  LogicalConnection connection;
  connection.id = assign_object_id(context, reader, LogicalObjectKind::connection, std::nullopt);
  connection.kind = modelled->kind;
  connection.type_name = *type;
  // Cables and harnesses can hold several links and have components, entries and a pin map of
  // their own. The other kinds carry one link between two entries and none of those members.
  if (modelled->kind == LogicalConnectionKind::cable || modelled->kind == LogicalConnectionKind::harness) {
    // The true flag makes a malformed or unresolved row clear graph.complete, because here the map
    // decides which pins the connection's own entries reach.
    connection.entry_pin_map = read_entry_pin_map(context, reader, connection.id, true);
    connection.designator = read_string_field(context, reader, "designator");
    connection.parameters = read_parameters(context, reader, connection.id);
    connection.entries_connections = read_entries_connections(context, reader, "entriesConnections", connection.id);
    connection.external_source = read_external_source(context, reader);
    connection.components = read_components(context, reader, connection.id);
    connection.entries = read_logical_entries(context, reader, connection.id, true);
    connection.connection_entries_connections =
        read_entries_connections(context, reader, "connectionEntriesConnections", connection.id);
    connection.inter_connected_entries_connections =
        read_entries_connections(context, reader, "interConnectedEntriesConnections", connection.id);
  } else {
    // The single link goes into the same vector that cables and harnesses fill, so code using the
    // graph finds links in one place for every kind. When the object cannot be read, the vector
    // stays empty and the connection is still added.
    if (auto single = read_object_field(context, reader, "entriesConnection", "entries_connection", true)) {
      connection.entries_connections.push_back(read_entries_connection(context, *single, connection.id));
    }
    connection.designator = read_string_field(context, reader, "designator");
    connection.parameters = read_parameters(context, reader, connection.id);
  }
  connection.path = item.path;
  context.graph.connections.push_back(std::move(connection));
}

void read_conflict(LogicalReadContext& context, const ArrayItem& item) {
  const LenientJsonObject& object = item.value->as_object();
  const std::optional<std::string> type = type_text(object);
  // Other conflict types are kept as general JSON with a warning, and this branch does not clear
  // graph.complete. An element without a type string is listed under the name "__logicalConflict".
  if (!type || *type != kModeledConflictType) {
    const std::string type_name = type.value_or("__logicalConflict");
    push_reader_diagnostic(context, MultiboardCode::unknown_type,
                           fmt::format("{} at {} is not modeled in this release", type_name, item.path),
                           {std::string("conflicts"), unmodeled_object_id_text(context.scope, object.members, std::nullopt),
                            type_name, MultiboardDiagnosticSeverity::warning});
    context.graph.unmodeled_objects.push_back(
        UnmodeledObject{item.path, type_name, to_general_json_object(object), false});
    return;
  }
  JsonObjectReader reader = open_object_reader(context, object, item.path, "conflict_pin_net_name");
  LogicalConflict conflict;
  conflict.id = assign_object_id(context, reader, LogicalObjectKind::conflict, std::nullopt);
  // Three outcomes: a number is resolved, an absent field is reported as missing, and a field that
  // is present but gave no number gets no missing-field report. The conflict is added in all
  // three, possibly with an empty object.
  if (const auto number = read_i32_field_keep_nonzero(context, reader, "object", false)) {
    conflict.object = resolve_object_reference(context, reader, "object", *number);
  } else if (reader.members_named("object").empty()) {
    push_missing_field(context, reader, "object", reader.object_id);
  }
  conflict.is_resolved = read_bool_field(context, reader, "isResolved");
  for (const ArrayItem& related : read_array_field(context, reader, "relatedObjects", false)) {
    const LenientJsonValue& value = *related.value;
    // Elements are judged one by one, so a bad one is reported and skipped while the rest are
    // kept. With [4, true, 9], the numbers 4 and 9 can still be resolved.
    const std::optional<std::int32_t> number = id_number_of(value);
    if (!number) {
      push_reader_diagnostic(
          context, MultiboardCode::field_type_mismatch,
          fmt::format("{} array element at {} has an unexpected JSON type", reader.kind_name, related.path),
          {reader.kind_name, reader.object_id, related.path, std::nullopt});
      continue;
    }
    if (auto ref = resolve_object_reference(context, reader, "relatedObjects", *number)) {
      conflict.related_objects.push_back(std::move(*ref));
    }
  }
  conflict.old_value = read_string_field(context, reader, "oldValue");
  // Only a conflict on a pin has a current value. It comes from the net names that read_components
  // saved under the formatted pin id, so every list that can contain components must be read
  // before the conflicts.
  if (conflict.object && conflict.object->kind == LogicalObjectKind::pin) {
    const auto found = context.pin_external_net_names.find(format_object_id(conflict.object->id));
    // The stored name may itself be empty, for a pin without an ExternalNetName value;
    // current_value is then empty too, just as when the pin is not found.
    if (found != context.pin_external_net_names.end()) conflict.current_value = found->second;
  }
  conflict.type_name = std::string(kModeledConflictType);
  conflict.path = item.path;
  context.graph.conflicts.push_back(std::move(conflict));
}

}  // namespace

// Called for the document itself with no owner and for nested objects with their id, which must
// therefore be assigned beforehand.
std::vector<LogicalParameter> read_parameters(LogicalReadContext& context, const JsonObjectReader& reader,
                                              const std::optional<ObjectId>& owner) {
  std::vector<LogicalParameter> parameters;
  for (const ArrayItem& item : read_array_field(context, reader, "parameters", false)) {
    auto r = require_object_reader(context, *item.value, item.path, "parameter");
    if (!r) continue;
    LogicalParameter parameter;
    parameter.id = assign_object_id(context, *r, LogicalObjectKind::parameter, owner);
    // A parameter without a readable name is kept under an empty name, while a missing value stays
    // an empty optional, distinct from an empty string.
    parameter.name = read_string_field(context, *r, "name").value_or("");
    parameter.value = read_string_field(context, *r, "value");
    parameter.path = item.path;
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

// Builds components with their pins and parameters, and as a side effect records each pin's
// external net name in the context for read_conflict.
std::vector<LogicalComponent> read_components(LogicalReadContext& context, const JsonObjectReader& reader,
                                              const ObjectId& owner) {
  std::vector<LogicalComponent> components;
  for (const ArrayItem& item : read_array_field(context, reader, "components", false)) {
    auto r = require_object_reader(context, *item.value, item.path, "component");
    if (!r) continue;
    LogicalComponent component;
    component.id = assign_object_id(context, *r, LogicalObjectKind::component, owner);
    component.designator = read_string_field(context, *r, "designator");
    component.comment = read_string_field(context, *r, "comment");
    component.order = read_i32_field_keep_nonzero(context, *r, "order", false).value_or(0);
    for (const ArrayItem& pin_item : read_array_field(context, *r, "pins", false)) {
      auto p = require_object_reader(context, *pin_item.value, pin_item.path, "pin");
      if (!p) continue;
      LogicalPin pin;
      pin.id = assign_object_id(context, *p, LogicalObjectKind::pin, component.id);
      pin.pin_id = read_string_field(context, *p, "pinId");
      pin.name = read_string_field(context, *p, "name");
      pin.number = read_string_field(context, *p, "number");
      pin.parameters = read_parameters(context, *p, pin.id);
      std::optional<std::string> net_name;
      // The first parameter with exactly this name decides, even if it has no value; a second one
      // with the same name is not consulted.
      for (const LogicalParameter& parameter : pin.parameters) {
        if (parameter.name == "ExternalNetName") {
          net_name = parameter.value;
          break;
        }
      }
      // Pins without a net name are stored too, with an empty value. try_emplace keeps the first
      // entry for an id, so meeting the same pin id again does not overwrite the name already
      // saved.
      context.pin_external_net_names.try_emplace(format_object_id(pin.id), std::move(net_name));
      pin.path = pin_item.path;
      component.pins.push_back(std::move(pin));
    }
    component.parameters = read_parameters(context, *r, component.id);
    component.path = item.path;
    components.push_back(std::move(component));
  }
  return components;
}

// Reads rows that map a pin number (key) to an entry number (value) within one owner. The returned
// rows hold the raw numbers; what the links use is the side effect on the context, which depends
// on collecting_ids. clears_complete is true for connections and false for other owners.
std::vector<EntryPinMapRow> read_entry_pin_map(LogicalReadContext& context, const JsonObjectReader& reader,
                                               const ObjectId& owner, bool clears_complete) {
  std::vector<EntryPinMapRow> rows;
  auto map = read_object_field(context, reader, "entryPinMap", "entry_pin_map", clears_complete);
  if (!map) return rows;
  // The map object and its rows have no id of their own, so they borrow the owner's, and
  // diagnostics about a row name the object it belongs to.
  map->object_id = reader.object_id;
  for (const ArrayItem& item : read_array_field(context, *map, "map", clears_complete)) {
    auto row = require_object_reader(context, *item.value, item.path, "entry_pin_map_row");
    if (!row) continue;
    row->object_id = reader.object_id;
    const auto key = read_i32_member(context, *row, "key", clears_complete);
    const auto value = read_i32_member(context, *row, "value", clears_complete);
    // At most one missing field is reported per row, with key checked first: a row lacking both is
    // reported for key alone. A member that is present but unusable gets no missing-field report
    // here, and the row is skipped all the same.
    if (!key || !value) {
      const std::string_view missing = !key ? "key" : "value";
      if (find_members_ignore_case(*row, missing).empty()) {
        push_missing_field(context, *row, missing, reader.object_id);
        if (clears_complete) context.graph.complete = false;
      }
      continue;
    }
    // Pins and entries of this owner may not be registered yet while ids are collected, so the row
    // is put aside with its owner instead of being looked up.
    if (context.collecting_ids) {
      context.pending_entry_pin_rows.push_back({owner, *key, *value});
    } else {
      // Pin and entry are looked up separately, so a row with both wrong gives two diagnostics,
      // and only a row with both found becomes a mapping.
      const auto [pin, entry] = resolve_entry_pin_row(context.id_registry, owner, *key, *value);
      const auto report = [&](std::string_view label, std::string_view kind, std::int32_t number) {
        push_reader_diagnostic(context, MultiboardCode::dangling_reference,
                               fmt::format("entry_pin_map_row '{}' refers to missing {} {} of this owner", label, kind,
                                           number),
                               {std::string("entry_pin_map_row"), reader.object_id, std::string(label), std::nullopt});
        if (clears_complete) context.graph.complete = false;
      };
      if (!pin) report("entryPinMap.key", "pin", *key);
      if (!entry) report("entryPinMap.value", "entry", *value);
      if (pin && entry) {
        std::string pin_key = format_object_id(*pin);
        // The index maps a pin to its position in pin_entry_mappings, which keeps first-seen
        // order. size() is taken before the push, so it equals the new element's position. Rows
        // (5, 1), (6, 1), (5, 2) give position 0 for pin 5 with entries 1 and 2, and position 1
        // for pin 6 with entry 1. The vector must only grow at its end, or the stored positions go
        // stale.
        const auto [at, inserted] = context.pin_entry_mapping_index.try_emplace(pin_key, context.pin_entry_mappings.size());
        if (inserted) {
          context.pin_entry_mappings.push_back({std::move(pin_key), {*entry}});
        } else {
          context.pin_entry_mappings[at->second].entries.push_back(*entry);
        }
      }
    }
    // Reached for unresolved rows as well: the result reflects each row with two readable numbers,
    // not only those that found their targets.
    rows.push_back({*key, *value});
  }
  return rows;
}

// An empty result means no source object could be read. A source object without any fields still
// gives a value, with source_type 0 and its path set.
std::optional<ExternalSource> read_external_source(LogicalReadContext& context, const JsonObjectReader& reader) {
  auto source = read_object_field(context, reader, "source", "external_source", false);
  if (!source) return std::nullopt;
  ExternalSource out;
  out.source_type = read_enum_field(context, *source, "sourceType", kSourceTypes).value_or(0);
  out.source_project = read_string_field(context, *source, "sourceProject");
  out.project_guid = read_string_field(context, *source, "projectGuid");
  out.project_name = read_string_field(context, *source, "projectName");
  out.revision_guid = read_string_field(context, *source, "revisionGuid");
  out.revision_name = read_string_field(context, *source, "revisionName");
  out.board_file_name = read_string_field(context, *source, "boardFileName");
  out.path = source->path;
  return out;
}

// Serves modules and connections alike; owner_is_connection only chooses the name used in
// diagnostics and the flag stored on the entry.
std::vector<LogicalEntry> read_logical_entries(LogicalReadContext& context, const JsonObjectReader& reader,
                                               const ObjectId& owner, bool owner_is_connection) {
  std::vector<LogicalEntry> entries;
  const std::string_view kind_name = owner_is_connection ? "connection_entry" : "module_entry";
  for (const ArrayItem& item : read_array_field(context, reader, "entries", false)) {
    auto r = require_object_reader(context, *item.value, item.path, kind_name);
    if (!r) continue;
    LogicalEntry entry;
    entry.id = assign_object_id(context, *r, LogicalObjectKind::entry, owner);
    entry.path = item.path;
    entry.is_connection_entry = owner_is_connection;
    entry.defined_designator = read_string_field(context, *r, "definedDesignator");
    entry.calculated_designator = read_string_field(context, *r, "calculatedDesignator");
    entry.entry_type = read_enum_field(context, *r, "entryType", kEntryTypes).value_or(kEntryTypeMale);
    entry.is_system = read_bool_field(context, *r, "isSystem");
    if (const auto number = read_i32_field(context, *r, "logicalConnection", false)) {
      entry.logical_connection =
          resolve_reference(context, *r, "logicalConnection", LogicalObjectKind::connection, *number, false);
    }
    // The number is resolved only once ids are collected, and only among the owner's own
    // components. A component with the same number under another owner is reported as dangling
    // here instead of being linked.
    if (const auto number = read_i32_field(context, *r, "linkedComponent", false); number && !context.collecting_ids) {
      entry.linked_component = owner_component(context.id_registry, owner, *number);
      if (!entry.linked_component) {
        report_dangling_reference(context, *r, "linkedComponent", fmt::format("component {}", *number));
      }
    }
    entry.parameters = read_parameters(context, *r, entry.id);
    // The pins are taken from the assignment in the context, not from the entry's JSON, which is
    // why the entry's id must be assigned before this lookup.
    const auto pins = pins_mapped_to_entry(context.pin_entry_assignment, entry.id);
    entry.pins.assign(pins.begin(), pins.end());
    entry.is_inter_connection = read_bool_field(context, *r, "isInterConnection");
    // Left optional on purpose of the type: no default is applied, so an entry that states no
    // termination can be told from one that names the first.
    entry.termination_type = read_enum_field(context, *r, "terminationType", kTerminationTypes);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Reads any of the three link lists of a cable or harness, chosen by name, and places the links
// under the connection's id.
std::vector<LogicalEntriesConnection> read_entries_connections(LogicalReadContext& context,
                                                               const JsonObjectReader& reader, std::string_view name,
                                                               const ObjectId& connection) {
  std::vector<LogicalEntriesConnection> out;
  for (const ArrayItem& item : read_array_field(context, reader, name, true)) {
    // A lost link means lost connectivity, so unlike a bad parameter or component it also clears
    // graph.complete. The result of require_object_reader is ignored because the element is
    // skipped in any case.
    if (!item.value->is_object()) {
      require_object_reader(context, *item.value, item.path, "entries_connection");
      context.graph.complete = false;
      continue;
    }
    JsonObjectReader r = open_object_reader(context, item.value->as_object(), item.path, "entries_connection");
    out.push_back(read_entries_connection(context, r, connection));
  }
  return out;
}

// Resolves both entries first, since they determine which pins the physical connections below may
// refer to.
LogicalEntriesConnection read_entries_connection(LogicalReadContext& context, JsonObjectReader& reader,
                                                 const ObjectId& connection) {
  LogicalEntriesConnection link;
  link.id = assign_object_id(context, reader, LogicalObjectKind::entries_connection, connection);
  link.path = reader.path;
  link.entry1 = read_entry_reference(context, reader, "entry1");
  link.entry2 = read_entry_reference(context, reader, "entry2");
  std::optional<LinkPinMap> link_pins;
  // The map is built only when both entries resolved. With one missing, the set of allowed pins
  // would be incomplete and valid pins of the other side would be reported as dangling, so the
  // optional stays empty and read_pin_pair_end uses the general lookup.
  if (link.entry1 && link.entry2) {
    link_pins.emplace();
    for (const ObjectId* entry : {&*link.entry1, &*link.entry2}) {
      for (const ObjectId& pin : pins_mapped_to_entry(context.pin_entry_assignment, *entry)) {
        // Keyed by the pin's own number because that is what a pin pair holds. On equal numbers
        // the first insertion stays, and entry1's pins go in before entry2's.
        link_pins->try_emplace(own_id_number(pin), pin);
      }
    }
  }
  for (const ArrayItem& item : read_array_field(context, reader, "physicalConnections", true)) {
    if (!item.value->is_object()) {
      require_object_reader(context, *item.value, item.path, "physical_connection");
      context.graph.complete = false;
      continue;
    }
    const LenientJsonObject& object = item.value->as_object();
    const std::optional<std::string> type = type_text(object);
    const PhysicalType* modelled = nullptr;
    for (const PhysicalType& candidate : kPhysicalTypes) {
      if (type && *type == candidate.type_name) modelled = &candidate;
    }
    // The link keeps what record_unmodeled_object returns, so an unmodeled physical connection
    // remains traceable from the link it belongs to.
    if (modelled == nullptr) {
      link.unmodeled_physical_connections.push_back(
          record_unmodeled_object(context, object, item.path, LogicalObjectKind::physical_connection, link.id));
      continue;
    }
    JsonObjectReader r = open_object_reader(context, object, item.path, "physical_connection");
    LogicalPhysicalConnection physical;
    physical.id = assign_object_id(context, r, LogicalObjectKind::physical_connection, link.id);
    physical.path = item.path;
    physical.designator = read_string_field(context, r, "designator");
    physical.type_name = *type;
    physical.kind = modelled->kind;
    // A pin pair that is absent is reported here; one that is present but cannot be read leaves
    // pin_pair empty without being called missing. The physical connection is kept in both cases.
    if (!find_members_ignore_case(r, "pinPair").empty()) {
      if (auto pair = read_object_field(context, r, "pinPair", "pin_pair", true)) {
        physical.pin_pair = read_pin_pair(context, *pair, physical.id, link_pins);
      }
    } else {
      push_missing_field(context, r, "pinPair", r.object_id);
      context.graph.complete = false;
    }
    physical.parameters = read_parameters(context, r, physical.id);
    // The link's entries are copied onto each physical connection, so it can be used without going
    // back to its link. An unresolved entry is copied as empty.
    physical.entry1 = link.entry1;
    physical.entry2 = link.entry2;
    link.physical_connections.push_back(std::move(physical));
  }
  return link;
}

// Returns the definitions instead of writing them to the graph; elements that are not objects are
// skipped without clearing graph.complete.
std::vector<HarnessDefinition> read_harness_definitions(LogicalReadContext& context, const JsonObjectReader& root) {
  std::vector<HarnessDefinition> definitions;
  for (const ArrayItem& item : read_array_field(context, root, "harnessDefinitions", false)) {
    auto r = require_object_reader(context, *item.value, item.path, "harness_definition");
    if (!r) continue;
    definitions.push_back(read_harness_definition(context, *r));
  }
  return definitions;
}

// Parameters and harness definitions are assigned to the graph, while the other lists are appended
// to. A second run on a context with the same graph would therefore add modules, ports,
// connections and conflicts again unless those lists are emptied first.
void read_logical_document(LogicalReadContext& context, const LenientJsonObject& root) {
  JsonObjectReader document = open_object_reader(context, root, "", "document");
  LogicalGraph& graph = context.graph;
  graph.parameters = read_parameters(context, document, std::nullopt);
  for (const ArrayItem& item : read_array_field(context, document, "modules", false)) {
    auto r = require_object_reader(context, *item.value, item.path, "module");
    if (r) graph.modules.push_back(read_module(context, *r, item.path));
  }
  // Only the id and path of a power port are kept; its other fields are not read here.
  for (const ArrayItem& item : read_array_field(context, document, "powerPorts", false)) {
    auto r = require_object_reader(context, *item.value, item.path, "power_port");
    if (!r) continue;
    LogicalPowerPort port;
    port.id = assign_object_id(context, *r, LogicalObjectKind::power_port, std::nullopt);
    port.path = item.path;
    graph.power_ports.push_back(std::move(port));
  }
  for (const ArrayItem& item : read_array_field(context, document, "placeableComponents", false)) {
    auto r = require_object_reader(context, *item.value, item.path, "placeable_component");
    if (!r) continue;
    LogicalPlaceableComponent placeable;
    placeable.id = assign_object_id(context, *r, LogicalObjectKind::placeable_component, std::nullopt);
    // Depends on the id assigned just above, which becomes the owner of the pin map, components
    // and entries.
    read_owned_members(context, *r, placeable);
    placeable.designator = read_string_field(context, *r, "designator");
    placeable.comment = read_string_field(context, *r, "comment");
    placeable.external_source = read_external_source(context, *r);
    placeable.parameters = read_parameters(context, *r, placeable.id);
    placeable.path = item.path;
    graph.placeable_components.push_back(std::move(placeable));
  }
  for (const ArrayItem& item : read_array_field(context, document, "virtualModules", false)) {
    auto r = require_object_reader(context, *item.value, item.path, "virtual_module");
    if (!r) continue;
    LogicalVirtualModule virtual_module;
    virtual_module.id = assign_object_id(context, *r, LogicalObjectKind::virtual_module, std::nullopt);
    read_owned_members(context, *r, virtual_module);
    virtual_module.designator = read_string_field(context, *r, "designator");
    virtual_module.title = read_string_field(context, *r, "title");
    virtual_module.parameters = read_parameters(context, *r, virtual_module.id);
    virtual_module.path = item.path;
    graph.virtual_modules.push_back(std::move(virtual_module));
  }
  // The true flag and the explicit clearing below treat connections as essential: an element that
  // is not an object makes the graph incomplete, whereas a bad module or power port in this
  // function is just skipped.
  for (const ArrayItem& item : read_array_field(context, document, "connections", true)) {
    if (!item.value->is_object()) {
      require_object_reader(context, *item.value, item.path, "connection");
      graph.complete = false;
      continue;
    }
    read_connection(context, item);
  }
  graph.harness_definitions = read_harness_definitions(context, document);
  // Kept last because a conflict's current value depends on net names saved while reading pins
  // under modules, placeable components, virtual modules and connections.
  for (const ArrayItem& item : read_array_field(context, document, "conflicts", false)) {
    if (!item.value->is_object()) {
      require_object_reader(context, *item.value, item.path, "conflict");
      continue;
    }
    read_conflict(context, item);
  }
}

}  // namespace norvex::multiboard::mbsdoc
