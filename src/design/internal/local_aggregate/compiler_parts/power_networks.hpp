#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"

namespace norvex::design::internal::local_aggregate {

// A power port placed on a signal harness joins the harness networks it touches: every net that
// carries one of their harness entries (an entry named after a network's provider and ".") or
// one of their harness line identities gets a "harness_power" endpoint for the port.
// `connector_groups` holds per connector the harness lines of its network; `providers` the item
// naming each connector's network.
DesignResult<void> connect_harness_power_networks(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  std::span<const std::uint8_t> item_roles,
                                                  std::span<const std::vector<std::uint64_t>> connector_groups,
                                                  const std::map<std::uint64_t, std::uint64_t>& providers);

}  // namespace norvex::design::internal::local_aggregate
