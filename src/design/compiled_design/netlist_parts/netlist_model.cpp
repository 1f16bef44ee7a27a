/*
 * Turns a pin type's text into its enumerator by its index in the name table, so both must keep
 * the same order; unknown text gives Passive.
 */
#include "design/compiled_design/netlist_parts/netlist_model.hpp"

#include <iterator>

namespace norvex::design::compiled_design::netlist_parts {

NetlistPinType parse_netlist_pin_type(std::string_view text) {
  for (std::size_t i = 0; i < std::size(json_output::kNetlistPinTypeNames); ++i) {
    if (json_output::kNetlistPinTypeNames[i] == text) return static_cast<NetlistPinType>(i);
  }
  return NetlistPinType::Passive;
}

}  // namespace norvex::design::compiled_design::netlist_parts
