/*
 * Turns netlist rows into JSON through write_json overloads, one per row type, that nest from the
 * whole document down to pins and points. Each overload wraps the sink in a JsonObjectOut and
 * chains its members with &&, so the first refused write skips the rest and false travels up to
 * the caller. The order of the calls is the order of the members in the text. Rows go out as they
 * are held: nothing here sorts, drops repeats or changes a row.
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

#include "design/design_model/compiled_design.hpp"
#include "design/design_model/netlist_model.hpp"
#include "design/json_output/json_members.hpp"
#include "design/netlist/netlist_contract.hpp"

namespace norvex::design::json_output {

// Taken from the contract's constant, so the document's schema member and the serialization errors
// in netlist_fragments.cpp carry the same text.
inline constexpr std::string_view kNetlistB0Schema = netlist::kNetlistSchema;

// The rows the netlist b0 shares with the compiled design's netlist, under their names there.
using compiled_design::netlist_pin_type_name;
using compiled_design::NetlistComponent;
using compiled_design::NetlistGraphical;
using compiled_design::NetlistGraphicalPin;
using compiled_design::NetlistHierarchyLevel;
using compiled_design::NetlistPinType;
using compiled_design::NetlistTerminal;
// The page a row comes from: {"physical_document_id", "source_sheet_file"}, each null when absent.
using SourcePage = compiled_design::NetlistSourcePage;
// A location in the source's own units: {"x", "y", "units": "norvex_coord"}.
using ConnectionPoint = compiled_design::ConnectionPoint;

// One endpoint as the netlist b0 document gives it: its identity texts always, the pin facts
// each null when absent.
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
  // Optional here, while the endpoint that the fragment writer takes holds a plain pin type; only
  // this form can say that the type is unknown.
  std::optional<NetlistPinType> pin_type;
  std::optional<ConnectionPoint> connection_point;
  // An absent optional and one holding an empty text compare as different.
  bool operator==(const NetlistEndpoint&) const = default;
};

// One net with all its rows held by value. Equality is sensitive to order: the same terminals in
// another order make two nets unequal.
struct NetlistNet {
  std::string uid;
  std::string name;
  bool auto_named = false;
  std::vector<SourcePage> source_pages;
  std::vector<NetlistTerminal> terminals;
  NetlistGraphical graphical;
  std::vector<std::string> aliases;
  std::vector<NetlistEndpoint> endpoints;
  // Each path is itself a list of levels, so this member becomes an array of arrays.
  std::vector<compiled_design::NetlistHierarchyPath> hierarchy_paths;
  bool operator==(const NetlistNet&) const = default;
};

// The root of the document. Schema and generator are not stored here; the writer adds them as
// constants, so equality looks at the rows alone.
struct NetlistB0 {
  std::vector<NetlistComponent> components;
  std::vector<NetlistNet> nets;
  bool operator==(const NetlistB0&) const = default;
};

// The type goes out as its name, a JSON string, so the text does not depend on enumerator numbers.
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
  // The unit is a constant and not a field of the point. The endpoint fragment writer spells out
  // the same text on its own, so the two have to change together.
  return o.open() && o.integer("x", p.x) && o.integer("y", p.y) && o.str("units", "norvex_coord") && o.close();
}
// A member that is null when the value is absent.
template <class Sink, class T>
bool write_nullable_field(JsonObjectOut<Sink>& o, std::string_view name, const std::optional<T>& value) {
  // Both branches write the name; the absent one then puts null straight into the sink. Skipping
  // the key as well would make the member vanish from the row.
  return value ? o.field(name, *value) : (o.key(name) && write_null(o.sink()));
}

template <class Sink>
bool write_json(Sink& sink, const NetlistComponent& c) {
  JsonObjectOut<Sink> o(sink);
  // Only logical_designator, physical_designator and source_page go through a nullable writer; the
  // other members are written as plain values.
  return o.open() && o.str("component_id", c.component_id) && o.str("designator", c.designator) &&
         o.nullable_str("logical_designator", c.logical_designator) &&
         o.nullable_str("physical_designator", c.physical_designator) &&
         write_nullable_field(o, "source_page", c.source_page) && o.str("value", c.value) &&
         o.str("footprint", c.footprint) && o.str("library_ref", c.library_ref) && o.str("description", c.description) &&
         o.json_map("parameters", c.parameters) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistTerminal& t) {
  JsonObjectOut<Sink> o(sink);
  // The pin type has no null branch here, unlike in an endpoint: a terminal is expected to have
  // one.
  return o.open() && o.str("component_id", t.component_id) && o.str("designator", t.designator) &&
         o.str("pin", t.pin) && o.str("pin_name", t.pin_name) && o.field("pin_type", t.pin_type) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistGraphicalPin& p) {
  JsonObjectOut<Sink> o(sink);
  // The full form of a graphical pin, with its component_id; write_pins_without_component gives
  // the shorter one.
  return o.open() && o.str("component_id", p.component_id) && o.str("designator", p.designator) &&
         o.str("pin", p.pin) && o.str("svg_id", p.svg_id) && o.close();
}
// The "pins" member without the component identities: {"designator", "pin", "svg_id"} each.
template <class Sink, class Range>
bool write_pins_without_component(JsonObjectOut<Sink>& o, const Range& pins) {
  // The element is taken as auto and bound to a NetlistGraphicalPin reference, so a range of pins
  // and a range of reference wrappers, such as the sorted pins of a fragment, both work without
  // copying a pin.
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
  return o.open() && o.str_array("wires", g.wires) && o.str_array("junctions", g.junctions) &&
         o.str_array("labels", g.labels) && o.str_array("power_ports", g.power_ports) && o.str_array("ports", g.ports) &&
         o.str_array("sheet_entries", g.sheet_entries) && o.list("pins", g.pins) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistEndpoint& e) {
  JsonObjectOut<Sink> o(sink);
  // An endpoint whose seven optionals are all absent still gives twelve members, seven of them
  // null. The endpoint fragment differs: it leaves absent facts out.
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
  // repeat_value may be null, while channel_index is always a number.
  return o.open() && o.str("sheet_symbol_uid", l.sheet_symbol_uid) && o.str("child_filename", l.child_filename) &&
         o.str("designator", l.designator) && o.str("channel_name", l.channel_name) &&
         o.integer("channel_index", l.channel_index) && o.nullable_i64("repeat_value", l.repeat_value) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistNet& n) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("uid", n.uid) && o.str("name", n.name) && o.boolean("auto_named", n.auto_named) &&
         o.list("source_pages", n.source_pages) && o.list("terminals", n.terminals) && o.field("graphical", n.graphical) &&
         o.str_array("aliases", n.aliases) && o.list("endpoints", n.endpoints) &&
         o.member("hierarchy_paths",
                  [&](Sink& s) {
                    // The outer call writes one array per path and the inner one an object per
                    // level: two paths of one and three levels give an array holding arrays of one
                    // and three objects.
                    return write_array(s, n.hierarchy_paths, [](Sink& p, const compiled_design::NetlistHierarchyPath& levels) {
                      return write_array(p, levels, [](Sink& l, const NetlistHierarchyLevel& level) { return write_json(l, level); });
                    });
                  }) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const NetlistB0& d) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", kNetlistB0Schema) && o.str("generator", "norvex_tembly") &&
         o.list("components", d.components) && o.list("nets", d.nets) && o.close();
}

}  // namespace norvex::design::json_output
