#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/sorted_name_map.hpp"
#include "design/errors.hpp"

namespace norvex::design::compiled_design {

// The netlist of a compiled design: its components with their parameters, and its nets with
// their terminals folded to one per designator and pin, endpoints, aliases, graphical evidence
// and source pages. Both lists keep the compiled design's order.

// The electrical type of a pin; the code is the position in this list.
enum class NetlistPinType : std::uint8_t {
  Input,
  Io,
  Output,
  OpenCollector,
  Passive,
  Tristate,
  OpenEmitter,
  Power,
  Unknown,
};
// "INPUT", "IO", ... "UNKNOWN".
std::string_view netlist_pin_type_name(NetlistPinType type);
// The type a compiled terminal's electrical type text names (exact upper-case names); any other
// text, the empty one included, is a passive pin.
NetlistPinType parse_netlist_pin_type(std::string_view text);

// A page the netlist points at: the physical document and the file of its source sheet.
struct NetlistSourcePage {
  std::optional<std::string> physical_document_id;
  std::optional<std::string> source_sheet_file;
  bool operator==(const NetlistSourcePage&) const = default;
};

// A coordinate is held as an integer or, where a producer has no number, as a truth value.
using NetlistCoordinate = std::variant<std::int64_t, bool>;
struct NetlistConnectionPoint {
  NetlistCoordinate x = std::int64_t{0};
  NetlistCoordinate y = std::int64_t{0};
  bool operator==(const NetlistConnectionPoint&) const = default;
};

struct NetlistTerminal {
  std::string component_id;
  std::string designator;
  std::string pin;
  std::string pin_name;
  std::string source_uid;
  std::string pin_uid;
  // Carried unchanged from the compiled terminal.
  std::uint64_t occurrence_key = 0;
  std::uint64_t carried_first = 0;
  std::uint64_t carried_second = 0;
  NetlistPinType pin_type = NetlistPinType::Passive;
};

// What names an endpoint in a netlist: the texts the compiled design's netlist and the netlist
// b0 document's row (`json_output::NetlistEndpoint`) hold alike, always present.
struct NetlistEndpointIdentity {
  std::string endpoint_id;
  std::string role;
  std::string element_id;
  std::string object_id;
  std::string name;
  bool operator==(const NetlistEndpointIdentity&) const = default;
};

// An endpoint of the compiled design's netlist: its identity and the pin, place and page facts
// the netlist documents are made from.
struct NetlistEndpoint : NetlistEndpointIdentity {
  std::string designator;
  std::string component_id;
  std::string pin;
  std::string pin_name;
  NetlistPinType pin_type = NetlistPinType::Passive;
  std::optional<NetlistConnectionPoint> connection_point;
  std::optional<NetlistSourcePage> source_page;
  std::string source_sheet;
  std::optional<std::int64_t> sheet_index;
  std::optional<std::int64_t> compiled_sheet_index;
};

struct NetlistGraphicalPin {
  std::string component_id;
  std::string designator;
  std::string pin;
  std::string svg_id;
};

// The drawing objects that carry a net, by kind.
struct NetlistGraphical {
  std::vector<std::string> wires;
  std::vector<std::string> junctions;
  std::vector<std::string> labels;
  std::vector<std::string> power_ports;
  std::vector<std::string> ports;
  std::vector<std::string> sheet_entries;
  std::vector<NetlistGraphicalPin> pins;
};

// The ids of the six kinds of drawing object, in the order the netlist writes them; the pins
// stand apart.
std::array<const std::vector<std::string>*, 6> graphical_id_lists(const NetlistGraphical& graphical);
// The graphical artifact links of a net, its drawing objects and pins together, or
// ArithmeticOverflow {phase, "graphical_artifact_links"} when the count would wrap.
DesignResult<std::uint64_t> count_graphical_links(const NetlistGraphical& graphical, std::string_view phase);

// One sheet symbol on a path through which a net is reached.
struct NetlistHierarchyLevel {
  std::string sheet_symbol_uid;
  std::string child_filename;
  std::string designator;
  std::string channel_name;
  std::int64_t channel_index = -1;  // -1: no channel
  std::optional<std::int64_t> repeat_value;
};
using NetlistHierarchyPath = std::vector<NetlistHierarchyLevel>;

struct NetlistModelNet {
  std::string uid;
  std::string name;
  bool auto_named = false;
  std::vector<std::string> source_sheets;
  std::vector<NetlistSourcePage> source_pages;
  std::vector<NetlistTerminal> terminals;
  std::vector<NetlistEndpoint> endpoints;
  std::vector<std::string> aliases;
  NetlistGraphical graphical;
  std::vector<NetlistHierarchyPath> hierarchy_paths;
};

using NetlistParameterMap = core::SortedNameMap<core::JsonValue>;

struct NetlistComponent {
  std::string component_id;
  std::string designator;
  std::optional<std::string> logical_designator;
  std::optional<std::string> physical_designator;
  std::optional<NetlistSourcePage> source_page;
  std::string value;
  std::string footprint;
  std::string library_ref;
  std::string description;
  NetlistParameterMap parameters;
  // Carried for the products that read them; the netlist document writes neither.
  std::int64_t component_kind_value = 0;
  bool exclude_from_bom = false;
  // A text no product writes; counted as written.
  std::string reserved_text;
};

struct CompiledDesignNetlist {
  std::vector<NetlistModelNet> nets;
  std::vector<NetlistComponent> components;
  core::SortedNameMap<core::JsonValue> extensions;
};

}  // namespace norvex::design::compiled_design
