#pragma once

// The writers of the members of the design b0 document that are records of their own: each as
// design_b0_member_types.hpp lists its members, and the lookup indexes.
// The writers alone; the types are in design_b0_member_types.hpp, which a user that only builds or
// reads them includes instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "design/json_output/design_b0_member_types.hpp"
#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/row_writer.hpp"

namespace norvex::design::json_output {

// The indexes: "{}" at once when none is present.
template <class Sink>
bool write_json(Sink& sink, const DesignIndexes& i) {
  JsonObjectOut<Sink> o(sink);
  const bool empty = !i.svg_to_component && !i.svg_to_components && !i.component_to_nets && !i.net_to_components;
  return o.open(empty) && write_row_field(o, i, omitted("svg_to_component", &DesignIndexes::svg_to_component)) &&
         write_row_field(o, i, omitted("svg_to_components", &DesignIndexes::svg_to_components)) &&
         write_row_field(o, i, omitted("component_to_nets", &DesignIndexes::component_to_nets)) &&
         write_row_field(o, i, omitted("net_to_components", &DesignIndexes::net_to_components)) && o.close();
}

// The name sources of a net as a JSON array value, for nets built as values; a name source
// whose extra members take one of its own names fails the whole conversion.
std::expected<core::JsonValue, SinkError> design_name_sources_to_json_value(const std::vector<DesignNameSource>& sources);
// A terminal and a whole net the same way: the value has the members and order of the written
// text.
std::expected<core::JsonValue, SinkError> design_terminal_to_json_value(const DesignTerminal& terminal);
std::expected<core::JsonValue, SinkError> design_net_to_json_value(const DesignNet& net);

// The writers of these rows into the two text sinks are generated once, in row_writers.cpp, and
// called from every other unit instead of being generated again in each.
extern template bool write_json(JsonByteVec&, const DesignProject&);
extern template bool write_json(JsonByteVec&, const DesignVariant&);
extern template bool write_json(JsonByteVec&, const DesignSheet&);
extern template bool write_json(JsonByteVec&, const DesignComponent&);
extern template bool write_json(JsonByteVec&, const DesignPlacement&);
extern template bool write_json(JsonByteVec&, const DesignPlacements&);
extern template bool write_json(JsonByteVec&, const DesignCompile&);
extern template bool write_json(JsonByteVec&, const DesignTerminal&);
extern template bool write_json(JsonByteVec&, const DesignNameSource&);
extern template bool write_json(JsonByteVec&, const DesignNet&);

}  // namespace norvex::design::json_output
