#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/special_members.hpp"
#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::local_scalar {

// A named item of a sheet (sources.hpp).
struct NamedItem;

// The local nets of a sheet: what the scalar compile builds, the aggregate stages extend and the
// later stages of the compile read.
// The name source, the endpoint and the net are made, copied, moved and destroyed out of line,
// in local_net.cpp: most stages of the compile hold them, and each source that made these inline
// would emit every member's construction and destruction again.

// The numbers and flags of the record that names a net: every stage that copies the record
// copies these whole, and charges its texts one by one.
struct NameSourceFacts {
  std::uint64_t position = 0;  // the naming source's object id
  std::int64_t rank = 0;
  std::uint64_t naming_depth = 0;
  std::uint64_t component_object_id = 0;
  std::uint64_t pin_object_id = 0;
  bool fixed_name = false;
  bool derived_bus_prefix = false;
  bool repeated_document = false;
  bool pin_named = false;
  bool single_occurrence_naming = false;
  bool no_channel_format = false;
  // 0 automatic pin name, 1 hidden net name of a pin, 2 to 6 a named item of kind 0 to 4.
  std::uint8_t source_kind = 0;
  bool operator==(const NameSourceFacts&) const = default;
};

// The record that names a net.
struct NetNameSource : NameSourceFacts {
  std::string name_source_raw;
  std::string name_source_element_id;
  std::string name_source_schematic_id;
  std::string name_source_link_id;
  std::vector<std::string> name_source_hierarchy_path;
  std::string name_source_base;
  std::string name_source_diff;
  std::string name_source_bus_suffix;
  std::optional<std::string> name_source_bus_prefix;
  std::string name_source_pin_designator;
  std::string name_source_component_uid;
  std::string name_source_pin_uid;

  NetNameSource();
  NORVEX_DECLARE_COPY_MOVE(NetNameSource);

  bool operator==(const NetNameSource&) const = default;
};

// A component pin on a net. The compiled nets hold the same record (`CompiledTerminal`), re-rooted
// under their own identifiers; the numbers the local compile attaches pass through them unchanged.
struct LocalTerminal {
  std::string terminal_id;
  std::string terminal_designator;
  std::string terminal_pin;
  std::string terminal_pin_name;
  std::string terminal_component_uid;
  std::string terminal_pin_uid;
  std::uint64_t component_key = 0;  // the component's source object id; 0: no component
  std::uint64_t object_key = 0;     // the pin's source object id
  std::int64_t part_index = 0;      // the pin's owner part
  std::uint32_t carried_code = 0;   // the pin's electrical type
  bool operator==(const LocalTerminal&) const = default;
};

// Copies the numbers of a terminal (component, pin object, part and electrical type): every copy
// of a terminal takes them in one step beside its charged texts.
void copy_terminal_values(LocalTerminal& out, const LocalTerminal& in);

struct PinLink {
  std::string link_id;
  std::string component_designator;
  std::string pin_designator;
  std::string pin_uid;
  bool operator==(const PinLink&) const = default;
};

// One coordinate of an endpoint: a whole-unit value (tag 0), a flag (an odd tag, the flag in
// `flag`), or no position (tag 2).
struct EndpointCoordinate {
  std::uint8_t tag = 0;
  std::uint8_t flag = 0;
  std::int64_t value = 0;
  bool operator==(const EndpointCoordinate&) const = default;
};
inline constexpr std::uint8_t kNoPosition = 2;

// The texts of an endpoint: what the local compile found and every later stage carries, the
// compiled nets' endpoints (`CompiledEndpoint`) included.
struct EndpointTexts {
  std::string endpoint_id;
  std::string endpoint_role;
  std::string endpoint_element_id;
  std::string endpoint_object_id;
  std::string endpoint_name;
  std::string endpoint_parent_id;
  std::string endpoint_designator;
  std::string endpoint_pin;
  std::string endpoint_pin_name;
  std::string endpoint_source_sheet;
  bool operator==(const EndpointTexts&) const = default;
};

// Where the local compile placed a source object: two coordinates, each a tagged value. Later
// stages compare and carry it, never read it.
struct EndpointLocation {
  EndpointCoordinate x;
  EndpointCoordinate y;
  bool operator==(const EndpointLocation&) const = default;
};

// The value the local compile attaches to an endpoint (the electrical type in the first word);
// the compiled nets carry it unchanged and no stage reads it.
using EndpointCarriedValue = std::array<std::uint64_t, 4>;

// An endpoint as the local compile finds it: its texts, carried value and place. The compiled
// nets' endpoint is this record with the occurrence it stands at (`CompiledEndpoint`). Where the
// endpoint came from (occurrence, bus member, repeat value, harness path) is the net's parallel
// `net_items` row, one per endpoint.
struct EndpointFacts : EndpointTexts {
  EndpointCarriedValue carried_value{};
  std::optional<EndpointLocation> location;
  bool operator==(const EndpointFacts&) const = default;
};

// A local endpoint always has a place: one without a position holds `kNoPosition` tags.
struct LocalEndpoint : EndpointFacts {
  LocalEndpoint();
  NORVEX_DECLARE_COPY_MOVE(LocalEndpoint);

  bool operator==(const LocalEndpoint&) const = default;

  EndpointLocation& place() { return *location; }
  const EndpointLocation& place() const { return *location; }
  void set_electrical_type(std::uint32_t type) { carried_value = {type, 0, 0, 0}; }
};

// The electrical type of a named item's endpoint: passive.
inline constexpr std::uint32_t kPassiveElectricalType = 4;

// The source occurrence of an endpoint, one per endpoint in the same order.
struct LocalNetItem {
  std::optional<std::uint64_t> member_index;
  std::optional<std::uint64_t> repeat_value;
  std::string occurrence_id;
  std::string parent_id;
  std::vector<std::string> harness_entries_path;
  std::uint64_t object_id = 0;
  std::uint64_t component_object_id = 0;
  std::uint64_t pin_object_id = 0;
  bool operator==(const LocalNetItem&) const = default;
};

// The kinds of the names a net may be merged under.
enum class MergeKind : std::uint8_t { HiddenPin = 1, NetLabel = 2, PowerPort = 3, CrossSheetConnector = 4, Port = 5 };
struct ScalarMergeName {
  std::string scalar_merge_name;
  MergeKind merge_source_kind = MergeKind::NetLabel;
  bool operator==(const ScalarMergeName&) const = default;
};

// The bus a net carries as described by the label, port or sheet entry that named it on a bus.
struct BusConnection {
  std::string name;        // the item's full name
  std::string range_text;  // the name from its "[" to the end; empty for a name without a range
  std::string prefix;      // the name before the "["
  std::string link_id;     // the identity of the bus
  std::string source_sheet;
  std::uint64_t item = 0;  // the item's position in its document
  std::int64_t rank = 0;
  bool operator==(const BusConnection&) const = default;
};

// A name a harness offers the net of one of its members: a provider (a label, power port, port
// or sheet entry on the harness), the member's name and the harness entries that lead to it.
// The naming stage of the compile chooses among a net's candidates.
struct SignalHarnessNameCandidate {
  // Tag 0: the member name is never read as a bus range. Tag 1: the name read through the
  // provider and the path, or, with one of the two highest values, the member name itself.
  std::uint8_t member_slot_tag = 0;
  std::uint64_t member_slot = 0;
  std::string member_name;
  std::string provider_name;
  std::string second_member_name;
  std::string source_identity;  // the provider's object id, else its element id
  std::string document_name;
  std::string key_text;
  std::string prefix;
  std::string rest;
  std::vector<std::string> harness_entries_path;
  std::uint64_t provider_position = 0;  // the provider's item position plus one
  std::int64_t rank = 0;
  std::uint64_t member_count = 0;
  std::uint64_t low_bound = 0;
  bool is_range = false;
  bool operator==(const SignalHarnessNameCandidate&) const = default;
};

struct LocalNet {
  std::string name;
  std::vector<LocalTerminal> terminals;
  std::vector<std::string> wire_uids;  // in wire sort order
  std::vector<std::string> junction_ids;
  std::vector<std::string> net_label_ids;
  std::vector<std::string> power_port_ids;  // power ports and cross-sheet connectors
  std::vector<std::string> port_ids;
  std::vector<std::string> sheet_entry_ids;
  std::vector<PinLink> pin_links;
  std::string identity;
  std::vector<std::string> documents;
  std::vector<std::string> net_aliases;  // the net's other names, never its own
  std::vector<LocalEndpoint> endpoints;
  std::vector<LocalNetItem> net_items;
  std::vector<std::string> aggregate_port_bus_member_names;
  std::vector<std::string> hidden_pin_merge_names;
  std::vector<ScalarMergeName> scalar_merge_name_sources;
  std::optional<NetNameSource> name_source;
  // The bus range of the label that named the net: its member count and lowest index.
  std::uint64_t bus_member_count = 0;
  std::uint64_t bus_low_bound = 0;
  std::uint64_t connectivity_count = 0;
  std::uint64_t endpoint_count = 0;
  // Set by the bus and harness stages: the bus a carrier net carries and the names its harness
  // members are offered.
  std::optional<BusConnection> bus_connection;
  std::vector<SignalHarnessNameCandidate> signal_harness_name_candidates;
  bool auto_named = false;
  bool aggregate_member = false;
  bool floating_pin = false;
  bool bound = false;  // the net carries a bus item

  // The graphical artifact links of the net: wire uids, the named-item id lists and pin links.
  std::uint64_t graphical_artifact_link_count() const {
    return wire_uids.size() + junction_ids.size() + net_label_ids.size() + power_port_ids.size() + port_ids.size() +
           sheet_entry_ids.size() + pin_links.size();
  }

  LocalNet();
  NORVEX_DECLARE_COPY_MOVE(LocalNet);
};

struct LocalNetEntry {
  std::optional<netlist::ConnectivityPoint> root;  // absent for a net of floating labels
  bool has_primary_endpoint = false;
  std::uint64_t primary_endpoint = 0;
  LocalNet net;
  std::uint64_t connectivity_count = 0;
  std::uint64_t removed_rows = 0;
};

// The rank of an endpoint's role, or of a name source's kind text: "pin" 0, "net_label" 1,
// "offsheet_connector" 2, "port" 3, "power_port" 4, "sheet_entry" 5, any other text 6 (compared
// exactly). The lowest rank wins, the first of equal ranks.
std::uint8_t name_source_kind_rank(std::string_view kind);

// The base and the differential suffix of a name: a last "_N" or "_P" (either case) is the
// suffix, taken off the base.
std::pair<std::string_view, std::string_view> differential_split(std::string_view name);

// The naming record of a named item: its name and ids, the document, its rank.
NetNameSource named_item_name_source(const NamedItem& item, std::int64_t rank, std::string_view document);
// The item's element id added to the net's list of its kind; nothing for an empty id.
void add_named_item_id(LocalNet& net, const NamedItem& item);
// The item's endpoint and its net item; nothing for an empty element id.
void add_named_item_endpoint(LocalNet& net, const NamedItem& item);

}  // namespace norvex::design::internal::local_scalar
