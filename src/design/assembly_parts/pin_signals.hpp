#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "design/design_error.hpp"
#include "design/local_scalar/local_net.hpp"

namespace norvex::design::assembly_parts {

// The kind number of a local net item's kind name: "pin" 0, "net_label" 1,
// "offsheet_connector" 2, "port" 3, "power_port" 4, "sheet_entry" 5, any other text 6.
inline std::uint8_t parse_local_item_kind(std::string_view kind) { return local_scalar::name_source_kind_rank(kind); }

// The owned copy of a pin's signal text, its length charged to the component's retained
// signal bytes: at most `per_signal_limit` bytes, the total at most `retained_limit`.
DesignResult<std::string> copy_pin_signal_name(std::string_view signal, std::uint64_t& retained,
                                               std::uint64_t per_signal_limit, std::uint64_t retained_limit);

}  // namespace norvex::design::assembly_parts
