#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/json_syntax_error.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/netlist/component_prefix.hpp"

namespace norvex::design::internal::netlist {

// The pieces of netlist evidence the design product places in its own document: one endpoint of
// a net, the drawing objects of one net and the class of one component. Each is measured under
// the default limits, counted, written as compact text exactly as the netlist document writes
// its text, and read back into the value handed out.

// {endpoint_id, role, element_id, object_id, name, source_sheet}, then the designator, pin and
// pin name when not empty, the pin type on a pin (elsewhere only when it is not passive), the
// sheet indexes and the connection point when present.
DesignResult<core::JsonValue> write_netlist_endpoints(const compiled_design::NetlistEndpoint& endpoint);

// The seven lists of a net's drawing objects, each text once in byte order, the pins by
// designator, pin and drawing id, equal pins once.
DesignResult<core::JsonValue> write_netlist_graphical_links(const compiled_design::NetlistGraphical& graphical);

// {prefix, type, pin_count}.
DesignResult<core::JsonValue> write_netlist_components(const ComponentPrefixInfo& info);

// The texts in ascending byte order, each once; the views refer to the given texts.
DesignResult<std::vector<std::string_view>> canonical_text_list(std::span<const std::string> texts);

// A text that cannot be read back, as the netlist document's serialization error.
DesignError netlist_json_error(const core::JsonSyntaxError& error);

}  // namespace norvex::design::internal::netlist
