/*
 * Defines the netlist record as plain value structs and turns it into JSON through one write_json
 * overload per struct. Control starts at the NetlistB0 overload and descends through components
 * and nets to their nested rows, all on one sink. The row writers are && chains, so the order of
 * the calls is the order of the members, and the first refused piece skips the rest and comes back
 * as false. Pieces the sink took before that stay in it, so the text of a failed write is
 * incomplete. The writers read only the record and constants, so two passes yield the same pieces
 * provided the record is not changed between them.
 */
#pragma once

// The netlist b0 document: components with their source pages and parameters, and nets with
// their terminals, graphical members, aliases, endpoints and hierarchy paths. Every member is
// always written; an absent value is null. Measured on a NetlistByteCounter and written into a
// buffer of the counted size by the same writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_output/json_members.hpp"

namespace norvex::design::json_output {

inline constexpr std::string_view kNetlistB0Schema = "norvex_tembly.netlist.b0";

// The electrical type of a pin, by its code.
enum class NetlistPinType : std::uint8_t { Input, Io, Output, OpenCollector, Passive, Tristate, OpenEmitter, Power, Unknown };
// Indexed by the enumerator's code, so the names must stand in the enum's order, one for each code
// from 0 to 8. An enumerator appended without a name here would be written as "INPUT", not as
// "UNKNOWN".
inline constexpr std::string_view kNetlistPinTypeNames[] = {"INPUT",    "IO",           "OUTPUT", "OPEN_COLLECTOR", "PASSIVE",
                                                            "TRISTATE", "OPEN_EMITTER", "POWER",  "UNKNOWN"};
// The one table both passes use: a code outside it is written, and counted, as "INPUT".
inline std::string_view netlist_pin_type_name(NetlistPinType type) {
  // The underlying type is unsigned, so the upper bound is the only check needed. Unknown has code
  // 8, which is below 9, and yields its own name; a value cast from 9 fails the test and takes
  // entry 0.
  const auto code = static_cast<std::size_t>(type);
  return code < std::size(kNetlistPinTypeNames) ? kNetlistPinTypeNames[code] : kNetlistPinTypeNames[0];
}

// The two parts are absent independently of each other. A page that is present but has neither is
// written as an object with two nulls, while an absent page is a single null in the row that holds
// it.
struct SourcePage {
  std::optional<std::string> physical_document_id;
  std::optional<std::string> source_sheet_file;
  bool operator==(const SourcePage&) const = default;
};

// A location in the source's own units: {"x", "y", "units": "norvex_coord"}.
struct ConnectionPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const ConnectionPoint&) const = default;
};

// An absent logical or physical designator becomes null, while one that holds an empty string
// stays an empty string, so the two states are not interchangeable.
struct NetlistComponent {
  std::string component_id;
  std::string designator;
  std::optional<std::string> logical_designator;
  std::optional<std::string> physical_designator;
  std::optional<SourcePage> source_page;
  std::string value;
  std::string footprint;
  std::string library_ref;
  std::string description;
  StringMap parameters;
  bool operator==(const NetlistComponent&) const = default;
};

// The pin type is a plain value that starts as Input, so a terminal whose type was not set is
// written as "INPUT". In an endpoint an unset type is null instead.
struct NetlistTerminal {
  std::string component_id;
  std::string designator;
  std::string pin;
  std::string pin_name;
  NetlistPinType pin_type = NetlistPinType::Input;
  bool operator==(const NetlistTerminal&) const = default;
};

struct NetlistGraphicalPin {
  std::string component_id;
  std::string designator;
  std::string pin;
  std::string svg_id;
  bool operator==(const NetlistGraphicalPin&) const = default;
};

struct NetlistGraphical {
  std::vector<std::string> wires;
  std::vector<std::string> junctions;
  std::vector<std::string> labels;
  std::vector<std::string> power_ports;
  std::vector<std::string> ports;
  std::vector<std::string> sheet_entries;
  std::vector<NetlistGraphicalPin> pins;
  bool operator==(const NetlistGraphical&) const = default;
};

struct NetlistEndpoint {
  std::string endpoint_id;
  std::string role;
  std::string element_id;
  std::string object_id;
  std::string name;
  std::optional<SourcePage> source_page;
  std::optional<std::string> component_id;
  std::optional<std::string> designator;
  std::optional<std::string> pin;
  std::optional<std::string> pin_name;
  std::optional<NetlistPinType> pin_type;
  std::optional<ConnectionPoint> connection_point;
  bool operator==(const NetlistEndpoint&) const = default;
};

// Zero is a real value for both numbers: an optional holding 0 is written as 0, and only an empty
// one as null.
struct NetlistHierarchyLevel {
  std::string sheet_symbol_uid;
  std::string child_filename;
  std::string designator;
  std::string channel_name;
  std::optional<std::int64_t> channel_index;
  std::optional<std::int64_t> repeat_value;
  bool operator==(const NetlistHierarchyLevel&) const = default;
};

struct NetlistNet {
  std::string uid;
  std::string name;
  bool auto_named = false;
  std::vector<SourcePage> source_pages;
  std::vector<NetlistTerminal> terminals;
  NetlistGraphical graphical;
  std::vector<std::string> aliases;
  std::vector<NetlistEndpoint> endpoints;
  // The outer vector holds the paths, the inner one the levels of one path. Equality compares
  // vectors element by element, so two nets with the same paths in a different order are not
  // equal.
  std::vector<std::vector<NetlistHierarchyLevel>> hierarchy_paths;
  bool operator==(const NetlistNet&) const = default;
};

struct NetlistB0 {
  std::vector<NetlistComponent> components;
  std::vector<NetlistNet> nets;
  bool operator==(const NetlistB0&) const = default;
};

template <class Sink>
bool write_json(Sink& sink, NetlistPinType type) {
  return write_string(sink, netlist_pin_type_name(type));
}

template <class Sink>
bool write_json(Sink& sink, const SourcePage& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.nullable_str("physical_document_id", p.physical_document_id) &&
         o.nullable_str("source_sheet_file", p.source_sheet_file) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ConnectionPoint& p) {
  JsonObjectOut<Sink> o(sink);
  // The unit is a constant of the writer, not a member of the struct. Nothing is converted here,
  // so x and y must already be in that unit when they are stored.
  return o.open() && o.integer("x", p.x) && o.integer("y", p.y) && o.str("units", "norvex_coord") && o.close();
}
// A member that is null when the value is absent.
template <class Sink, class T>
bool write_nullable_field(JsonObjectOut<Sink>& o, std::string_view name, const std::optional<T>& value) {
  // The value is dereferenced only on the branch where it exists. The other branch writes the key
  // itself, because write_null supplies just the value.
  return value ? o.field(name, *value) : (o.key(name) && write_null(o.sink()));
}

template <class Sink>
bool write_json(Sink& sink, const NetlistComponent& c) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("component_id", c.component_id) && o.str("designator", c.designator) &&
         o.nullable_str("logical_designator", c.logical_designator) &&
         o.nullable_str("physical_designator", c.physical_designator) &&
         write_nullable_field(o, "source_page", c.source_page) && o.str("value", c.value) &&
         o.str("footprint", c.footprint) && o.str("library_ref", c.library_ref) && o.str("description", c.description) &&
         o.string_map("parameters", c.parameters) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistTerminal& t) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("component_id", t.component_id) && o.str("designator", t.designator) &&
         o.str("pin", t.pin) && o.str("pin_name", t.pin_name) && o.field("pin_type", t.pin_type) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistGraphicalPin& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("component_id", p.component_id) && o.str("designator", p.designator) &&
         o.str("pin", p.pin) && o.str("svg_id", p.svg_id) && o.close();
}
// The "pins" member without the component identities: {"designator", "pin", "svg_id"} each.
template <class Sink, class Range>
bool write_pins_without_component(JsonObjectOut<Sink>& o, const Range& pins) {
  // Each element is bound to a const NetlistGraphicalPin& before it is read, so the range may also
  // hold things that convert to one, such as reference wrappers.
  return o.key("pins") && write_array(o.sink(), pins, [](Sink& s, const auto& pin) {
           const NetlistGraphicalPin& p = pin;
           JsonObjectOut<Sink> row(s);
           return row.open() && row.str("designator", p.designator) && row.str("pin", p.pin) &&
                  row.str("svg_id", p.svg_id) && row.close();
         });
}
template <class Sink>
bool write_json(Sink& sink, const NetlistGraphical& g) {
  JsonObjectOut<Sink> o(sink);
  // No member is conditional: a net with nothing drawn still gets all seven, each an empty array.
  // The pins keep their component_id here, unlike in write_pins_without_component.
  return o.open() && o.str_array("wires", g.wires) && o.str_array("junctions", g.junctions) &&
         o.str_array("labels", g.labels) && o.str_array("power_ports", g.power_ports) && o.str_array("ports", g.ports) &&
         o.str_array("sheet_entries", g.sheet_entries) && o.list("pins", g.pins) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistEndpoint& e) {
  JsonObjectOut<Sink> o(sink);
  // Optional strings go through nullable_str; the page, the pin type and the point are typed
  // values and go through write_nullable_field. Either way the key is written, so an endpoint has
  // the same twelve members whatever is absent.
  return o.open() && o.str("endpoint_id", e.endpoint_id) && o.str("role", e.role) && o.str("element_id", e.element_id) &&
         o.str("object_id", e.object_id) && o.str("name", e.name) && write_nullable_field(o, "source_page", e.source_page) &&
         o.nullable_str("component_id", e.component_id) && o.nullable_str("designator", e.designator) &&
         o.nullable_str("pin", e.pin) && o.nullable_str("pin_name", e.pin_name) &&
         write_nullable_field(o, "pin_type", e.pin_type) && write_nullable_field(o, "connection_point", e.connection_point) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistHierarchyLevel& l) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("sheet_symbol_uid", l.sheet_symbol_uid) && o.str("child_filename", l.child_filename) &&
         o.str("designator", l.designator) && o.str("channel_name", l.channel_name) &&
         o.nullable_i64("channel_index", l.channel_index) && o.nullable_i64("repeat_value", l.repeat_value) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistNet& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("uid", n.uid) && o.str("name", n.name) && o.boolean("auto_named", n.auto_named) &&
         o.list("source_pages", n.source_pages) && o.list("terminals", n.terminals) && o.field("graphical", n.graphical) &&
         o.str_array("aliases", n.aliases) && o.list("endpoints", n.endpoints) &&
         o.member("hierarchy_paths",
                  [&](Sink& s) {
                    // Writes an array of arrays. A net with one path of two levels and one path of
                    // none gives [[{...},{...}],[]]. The inner arrays carry no key or index, so a
                    // level's place in its path is told by its position alone.
                    return write_array(s, n.hierarchy_paths, [](Sink& p, const std::vector<NetlistHierarchyLevel>& levels) {
                      return write_array(p, levels, [](Sink& l, const NetlistHierarchyLevel& level) { return write_json(l, level); });
                    });
                  }) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistB0& d) {
  JsonObjectOut<Sink> o(sink);
  // The schema and the generator are constants, so they play no part in comparing two NetlistB0
  // values. Nothing here sorts the components or nets: whoever fills the vectors decides their
  // order.
  return o.open() && o.str("schema", kNetlistB0Schema) && o.str("generator", "norvex_tembly") &&
         o.list("components", d.components) && o.list("nets", d.nets) && o.close();
}

}  // namespace norvex::design::json_output
