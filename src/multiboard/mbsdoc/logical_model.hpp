#pragma once

// The logical system model of a system document's logical.json: modules, virtual modules,
// placeable components and power ports, the connections between them, their components, pins,
// entries and parameters, harness definitions, recorded conflicts, and the id maps built over
// them. Records own their children by value and name each other only by ObjectId.

#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "multiboard/mbsdoc/object_id.hpp"

namespace norvex::multiboard::mbsdoc {

struct LogicalParameter {
  ObjectId id;
  std::string name;  // empty when absent
  std::optional<std::string> value;
  std::string path;
};

struct LogicalPin {
  ObjectId id;
  std::optional<std::string> pin_id;
  std::optional<std::string> name;
  std::optional<std::string> number;
  std::vector<LogicalParameter> parameters;
  std::string path;
};

struct LogicalComponent {
  ObjectId id;
  std::optional<std::string> designator;
  std::optional<std::string> comment;
  std::int32_t order = 0;
  std::vector<LogicalPin> pins;
  std::vector<LogicalParameter> parameters;
  std::string path;
};

struct EntryPinMapRow {
  std::int32_t key = 0;    // the id number of one of the owner's pins
  std::int32_t value = 0;  // the id number of one of the owner's entries
};

// Local 0, Managed 1, or any other number as read.
enum class ExternalSourceType : std::int32_t { Local = 0, Managed = 1 };

struct ExternalSource {
  std::int32_t source_type = 0;
  std::optional<std::string> source_project;
  std::optional<std::string> project_guid;
  std::optional<std::string> project_name;
  std::optional<std::string> revision_guid;
  std::optional<std::string> revision_name;
  std::optional<std::string> board_file_name;
  std::string path;
};

// Male 0, Female 1, other numbers kept.
inline constexpr std::int32_t kEntryTypeMale = 0;
inline constexpr std::int32_t kEntryTypeFemale = 1;

struct LogicalEntry {
  ObjectId id;
  std::string path;
  bool is_connection_entry = false;
  std::optional<std::string> defined_designator;
  std::optional<std::string> calculated_designator;
  std::int32_t entry_type = kEntryTypeMale;
  bool is_system = false;
  std::optional<ObjectId> logical_connection;
  std::optional<ObjectId> linked_component;
  bool is_inter_connection = false;
  std::optional<std::int32_t> termination_type;
  std::vector<LogicalParameter> parameters;
  std::vector<ObjectId> pins;
};

// The pin number of an end that names no pin.
inline constexpr std::int32_t kPlaceholderPinNumber = -1000;

struct PinPairEnd {
  std::optional<ObjectId> pin;
  bool placeholder = false;
  std::optional<std::int32_t> number;
};

struct LogicalPinPair {
  ObjectId id;
  std::string path;
  PinPairEnd pin1;
  PinPairEnd pin2;
  std::optional<std::string> defined_name;
  std::vector<LogicalParameter> parameters;
};

enum class PhysicalConnectionKind : std::uint8_t { pin_to_pin = 0, internal = 1, wire = 2 };

struct LogicalPhysicalConnection {
  ObjectId id;
  std::string path;
  PhysicalConnectionKind kind = PhysicalConnectionKind::pin_to_pin;
  std::string type_name;
  std::optional<std::string> designator;
  std::optional<LogicalPinPair> pin_pair;
  std::vector<LogicalParameter> parameters;
  std::optional<ObjectId> entry1;
  std::optional<ObjectId> entry2;
};

struct UnmodeledObject {
  std::string path;
  std::optional<std::string> type_name;
  core::JsonValue::Object content;
  bool affects_connectivity = false;
};

struct LogicalEntriesConnection {
  ObjectId id;
  std::string path;
  std::optional<ObjectId> entry1;
  std::optional<ObjectId> entry2;
  std::vector<LogicalPhysicalConnection> physical_connections;
  std::vector<UnmodeledObject> unmodeled_physical_connections;
};

struct LogicalFunctionalBlock {
  ObjectId id;
  std::optional<std::string> designator;
  std::optional<std::string> title;
  std::optional<std::string> source;
  std::vector<LogicalParameter> parameters;
  std::string path;
};

struct LogicalModule {
  ObjectId id;
  std::optional<std::string> designator;
  std::optional<std::string> title;
  bool is_system = false;
  std::optional<ExternalSource> external_source;
  std::vector<LogicalComponent> components;
  std::vector<LogicalEntry> entries;
  std::vector<LogicalParameter> parameters;
  std::vector<EntryPinMapRow> entry_pin_map;
  std::vector<LogicalFunctionalBlock> functional_blocks;
  std::string path;
};

struct LogicalPowerPort {
  ObjectId id;
  std::string path;
};

struct LogicalPlaceableComponent {
  ObjectId id;
  std::optional<std::string> designator;
  std::optional<std::string> comment;
  std::optional<ExternalSource> external_source;
  std::vector<LogicalComponent> components;
  std::vector<LogicalEntry> entries;
  std::vector<LogicalParameter> parameters;
  std::vector<EntryPinMapRow> entry_pin_map;
  std::string path;
};

struct LogicalVirtualModule {
  ObjectId id;
  std::optional<std::string> designator;
  std::optional<std::string> title;
  std::vector<LogicalComponent> components;
  std::vector<LogicalEntry> entries;
  std::vector<LogicalParameter> parameters;
  std::vector<EntryPinMapRow> entry_pin_map;
  std::string path;
};

enum class LogicalConnectionKind : std::uint8_t { direct = 0, wire = 1, wire_group = 2, cable = 3, harness = 4 };

struct LogicalConnection {
  ObjectId id;
  LogicalConnectionKind kind = LogicalConnectionKind::direct;
  std::string type_name;
  std::optional<std::string> designator;
  std::optional<ExternalSource> external_source;
  std::vector<LogicalComponent> components;
  std::vector<LogicalEntry> entries;
  std::vector<LogicalParameter> parameters;
  std::vector<EntryPinMapRow> entry_pin_map;
  std::vector<LogicalEntriesConnection> entries_connections;
  std::vector<LogicalEntriesConnection> connection_entries_connections;
  std::vector<LogicalEntriesConnection> inter_connected_entries_connections;
  std::string path;
};

struct LogicalObjectRef {
  ObjectId id;
  LogicalObjectKind kind = LogicalObjectKind::module;
};

struct LogicalConflict {
  ObjectId id;
  std::string type_name;
  std::optional<LogicalObjectRef> object;
  std::vector<LogicalObjectRef> related_objects;
  bool is_resolved = false;
  std::optional<std::string> old_value;
  std::optional<std::string> current_value;
  std::string path;
};

// Connector 0, CrimpFerrule 1, WireTermination 2; other numbers pass unchanged.
struct ComponentDefinition {
  ObjectId id;
  std::string path;
  std::int32_t entry_definition_id = 0;
  std::int32_t termination_type = 0;
  bool is_managed = false;
  std::optional<std::string> design_item_id;
  std::optional<std::string> source_library_name;
  std::optional<std::string> database_table_name;
  std::optional<std::string> vault_guid;
  std::optional<std::string> item_guid;
  std::optional<std::string> comment;
  std::optional<std::string> matched_harness_id;
};

struct EntryDefinition {
  ObjectId id;
  std::string path;
  std::int32_t order = 0;
  std::int32_t termination_type = 0;
  std::int32_t entry_type = kEntryTypeMale;
  std::optional<std::string> designator;
  std::optional<std::string> display_designator;
  std::optional<std::string> matched_harness_id;
};

struct ConnectionEntriesConnectionDefinition {
  ObjectId id;
  std::string path;
  std::int32_t order = 0;
  std::int32_t entry1 = 0;
  std::int32_t entry2 = 0;
  std::vector<std::pair<std::string, std::string>> connections;
};

struct HarnessDefinition {
  ObjectId id;
  std::string path;
  std::optional<ExternalSource> source;
  std::vector<ComponentDefinition> component_definitions;
  std::vector<EntryDefinition> entry_definitions;
  std::vector<ConnectionEntriesConnectionDefinition> connection_entries_connection_definitions;
};

// The list in which an owner of components and entries lies.
enum class MemberOwnerKind : std::uint8_t { module = 0, virtual_module = 1, placeable_component = 2, connection = 3 };

struct ComponentPlace {
  MemberOwnerKind owner_kind;
  std::size_t owner;
  std::size_t component;
};
struct PinPlace {
  MemberOwnerKind owner_kind;
  std::size_t owner;
  std::size_t component;
  std::size_t pin;
};
struct EntryPlace {
  MemberOwnerKind owner_kind;
  std::size_t owner;
  std::size_t entry;
};
struct PinPairPlace {
  std::size_t connection;
  std::size_t entries_connection;  // along the connection's chained entries connections
  std::size_t physical_connection;
};

// The hasher of the id maps: the standard hash of the key text, which also finds a stored key
// by a view of it, so that a lookup copies no key.
struct KeyTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class Value>
using KeyTextMap = std::unordered_map<std::string, Value, KeyTextHash, std::equal_to<>>;

struct LogicalGraph {
  std::string scope;
  std::vector<LogicalParameter> parameters;
  std::vector<LogicalModule> modules;
  std::vector<LogicalPowerPort> power_ports;
  std::vector<LogicalPlaceableComponent> placeable_components;
  std::vector<LogicalVirtualModule> virtual_modules;
  std::vector<LogicalConnection> connections;
  std::vector<HarnessDefinition> harness_definitions;
  std::vector<LogicalConflict> conflicts;
  std::vector<UnmodeledObject> unmodeled_objects;
  bool complete = true;

  // Id maps by key text; only looked up, never walked in hash order.
  KeyTextMap<std::size_t> module_index;
  KeyTextMap<std::size_t> connection_index;
  KeyTextMap<ComponentPlace> component_index;
  KeyTextMap<PinPlace> pin_index;
  KeyTextMap<EntryPlace> entry_index;
  KeyTextMap<PinPairPlace> pin_pair_index;
  KeyTextMap<std::vector<ObjectId>> pin_pair_links;
  KeyTextMap<std::vector<ObjectId>> entry_links;
  KeyTextMap<ObjectId> entry_of_pin;
};

// All entries connections of a connection: entries_connections, then the inter-connected
// ones, then the connection entries connections. A position in this list names one.
std::vector<const LogicalEntriesConnection*> all_entries_connections(const LogicalConnection& connection);
std::vector<const LogicalPhysicalConnection*> all_physical_connections(const LogicalConnection& connection);

}  // namespace norvex::multiboard::mbsdoc
