/*
 * Turns stored pin types into names and orders net terminals with those names as the last key.
 */
#include "design/internal/stage_rules/order_rules.hpp"

#include <tuple>

#include "design/model.hpp"

namespace norvex::design::internal::stage_rules {

std::string_view electrical_type_name(std::int64_t stored_value) {
  // The range is tested on the 64-bit value before the cast, so 8 and -1 both become Unknown.
  const auto type = stored_value >= 0 && stored_value <= 7 ? static_cast<compiled_design::NetlistPinType>(stored_value)
                                                           : compiled_design::NetlistPinType::Unknown;
  return compiled_design::netlist_pin_type_name(type);
}

bool design_b0_terminal_less(const compiled_design::NetlistTerminal& a, const compiled_design::NetlistTerminal& b) {
  // Held in locals because std::tie takes lvalue references and cannot bind the returned
  // temporaries.
  const std::string_view type_a = electrical_type_name(static_cast<std::int64_t>(a.pin_type));
  const std::string_view type_b = electrical_type_name(static_cast<std::int64_t>(b.pin_type));
  return std::tie(a.designator, a.pin, a.pin_name, type_a) < std::tie(b.designator, b.pin, b.pin_name, type_b);
}

}  // namespace norvex::design::internal::stage_rules
