#pragma once

#include <cstdint>
#include <string_view>

#include "design/internal/components_parts/component_pin_parts.hpp"
#include "design/internal/local_scalar/local_net.hpp"

namespace norvex::design::internal::assembly_parts {

// The kind number of a local net item's kind name: "pin" 0, "net_label" 1,
// "offsheet_connector" 2, "port" 3, "power_port" 4, "sheet_entry" 5, any other text 6.
inline std::uint8_t parse_local_item_kind(std::string_view kind) { return local_scalar::name_source_kind_rank(kind); }

// The owned copy of a pin's signal text charged to the component's retained signal bytes, as
// the component pin parts make it.
using components_parts::copy_pin_signal_name;

}  // namespace norvex::design::internal::assembly_parts
