#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_error.hpp"
#include "design/local_scalar/context.hpp"
#include "design/local_scalar/local_net.hpp"

namespace norvex::design::local_scalar::compiler_parts {

// "local-" and the number in lower-case hexadecimal, at least 12 digits.
DesignResult<std::string> local_net_uid(std::uint64_t number, std::string_view phase);

// The nets in their final order, each named by its position, and every removed row that named a
// net's provisional identity pointed at its final one.
struct RenumberedLocalNets {
  std::vector<LocalNet> ordered_local_nets;
  std::map<ConnectivityPoint, std::uint64_t> root_positions;
};
DesignResult<RenumberedLocalNets> renumber_local_nets(std::vector<LocalNetEntry>& local_nets,
                                                      std::vector<RemovedLocalItem>& removed_local_items);

}  // namespace norvex::design::local_scalar::compiler_parts
