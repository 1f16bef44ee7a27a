#pragma once

// The writer of the netlist b0 document (its types are in netlist_b0_types.hpp): components with
// their source pages and parameters, and nets with their terminals, graphical members, aliases,
// endpoints and hierarchy paths, each row as its description below lists its members. Every
// member is always written; an absent value is null. Measured on a NetlistByteCounter and
// written into a buffer of the counted size by the same writer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/json_documents.hpp"
#include "design/json_rows.hpp"
#include "design/internal/netlist/netlist_b0_types.hpp"

namespace norvex::design::internal::json_output {

template <class Sink>
bool write_json(Sink& sink, NetlistPinType type) {
  return write_string(sink, netlist_pin_type_name(type));
}

// ---- The members of each row in their JSON order

constexpr auto describe(RowOf<SourcePage>) {
  using R = SourcePage;
  return row_fields("SourcePage", nullable("physical_document_id", &R::physical_document_id),
                    nullable("source_sheet_file", &R::source_sheet_file));
}
constexpr auto describe(RowOf<ConnectionPoint>) {
  using R = ConnectionPoint;
  return row_fields("ConnectionPoint", field("x", &R::x), field("y", &R::y), constant("units", "norvex_coord"));
}

constexpr auto describe(RowOf<NetlistComponent>) {
  using R = NetlistComponent;
  return row_fields("NetlistComponent", field("component_id", &R::component_id), field("designator", &R::designator),
                    nullable("logical_designator", &R::logical_designator),
                    nullable("physical_designator", &R::physical_designator),
                    nullable("source_page", &R::source_page), field("value", &R::value),
                    field("footprint", &R::footprint), field("library_ref", &R::library_ref),
                    field("description", &R::description), field("parameters", &R::parameters));
}
constexpr auto describe(RowOf<NetlistTerminal>) {
  using R = NetlistTerminal;
  return row_fields("NetlistTerminal", field("component_id", &R::component_id), field("designator", &R::designator),
                    field("pin", &R::pin), field("pin_name", &R::pin_name), field("pin_type", &R::pin_type));
}
constexpr auto describe(RowOf<NetlistGraphicalPin>) {
  using R = NetlistGraphicalPin;
  return row_fields("NetlistGraphicalPin", field("component_id", &R::component_id),
                    field("designator", &R::designator), field("pin", &R::pin), field("svg_id", &R::svg_id));
}

constexpr auto describe(RowOf<NetlistGraphical>) {
  using R = NetlistGraphical;
  return row_fields("NetlistGraphical", field("wires", &R::wires), field("junctions", &R::junctions),
                    field("labels", &R::labels), field("power_ports", &R::power_ports), field("ports", &R::ports),
                    field("sheet_entries", &R::sheet_entries), field("pins", &R::pins));
}
constexpr auto describe(RowOf<NetlistEndpoint>) {
  using R = NetlistEndpoint;
  return row_fields("NetlistEndpoint", field("endpoint_id", &R::endpoint_id), field("role", &R::role),
                    field("element_id", &R::element_id), field("object_id", &R::object_id), field("name", &R::name),
                    nullable("source_page", &R::source_page), nullable("component_id", &R::component_id),
                    nullable("designator", &R::designator), nullable("pin", &R::pin),
                    nullable("pin_name", &R::pin_name), nullable("pin_type", &R::pin_type),
                    nullable("connection_point", &R::connection_point));
}
constexpr auto describe(RowOf<NetlistHierarchyLevel>) {
  using R = NetlistHierarchyLevel;
  return row_fields("NetlistHierarchyLevel", field("sheet_symbol_uid", &R::sheet_symbol_uid),
                    field("child_filename", &R::child_filename), field("designator", &R::designator),
                    field("channel_name", &R::channel_name), field("channel_index", &R::channel_index),
                    nullable("repeat_value", &R::repeat_value));
}
constexpr auto describe(RowOf<NetlistNet>) {
  using R = NetlistNet;
  return row_fields("NetlistNet", field("uid", &R::uid), field("name", &R::name), field("auto_named", &R::auto_named),
                    field("source_pages", &R::source_pages), field("terminals", &R::terminals),
                    field("graphical", &R::graphical), field("aliases", &R::aliases),
                    field("endpoints", &R::endpoints), field("hierarchy_paths", &R::hierarchy_paths));
}
constexpr auto describe(RowOf<NetlistB0>) {
  using R = NetlistB0;
  return row_fields("NetlistB0", constant("schema", kNetlistB0Schema), constant("generator", "norvex_tembly"),
                    field("components", &R::components), field("nets", &R::nets));
}

}  // namespace norvex::design::internal::json_output

// The netlist model's rows are described here; lookup by argument finds their descriptions in
// their own namespace.
namespace norvex::design::internal::compiled_design {
using json_output::describe;
}  // namespace norvex::design::internal::compiled_design
