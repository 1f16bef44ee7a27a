#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/design_parts/design_b0.hpp"

namespace norvex::design::internal::design_parts {

// The name of a pin's electrical type; the same names the netlist writes.
std::string_view design_pin_type_name(compiled_design::NetlistPinType type);

// One design net per netlist net, in netlist order, keyed by the netlist's uid: its source sheets
// and aliases in byte order once each, its terminals ordered by designator, pin, pin name and pin
// type name, its drawn objects and its endpoints (equal ones once, the first kept), and its
// hierarchy paths when it has any.
DesignResult<std::vector<DesignNet>> build_legacy_design_nets(std::span<const compiled_design::NetlistModelNet> nets);

// A designator split into its base and its channel letter (U1A, IC3_B), with the caller's sheet.
DesignDesignatorParts designator_parts(std::string_view designator, std::string_view sheet);

}  // namespace norvex::design::internal::design_parts
