#pragma once

#include <string>
#include <string_view>

#include "design/errors.hpp"

namespace norvex::design::internal::netlist {

// The schema of the netlist product, named by the Contract errors of the states the netlist
// stages refuse to publish.
inline constexpr std::string_view kNetlistSchema = "norvex_tembly.netlist.b0";

inline DesignError netlist_contract_error(std::string reason) {
  return DesignError{DesignError::Contract{kNetlistSchema, std::move(reason)}};
}

}  // namespace norvex::design::internal::netlist
