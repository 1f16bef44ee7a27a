#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_scalar/context.hpp"
#include "design/internal/local_scalar/local_net.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// The position of an endpoint as ordered: (-9999, -9999) without a position; a flag coordinate
// reads as its flag.
std::pair<std::int64_t, std::int64_t> endpoint_position_key(const LocalEndpoint& endpoint);

// The order of a sheet's nets by name in natural order, bigger nets first among equal names
// (more terminals, then more connections, then more removed rows), then by the sheet and position
// of their primary endpoints: `order[k]` is the position of the net that belongs at k. A stable
// merge sort, one naming test charged per comparison. Empty for fewer than two nets, which keep
// their places.
DesignResult<std::vector<std::uint64_t>> managed_local_net_order(std::span<const LocalNetEntry> local_nets,
                                                                 LocalScalarContext& context);
// Moves a sheet's nets into that order.
DesignResult<void> order_managed_local_nets(std::vector<LocalNetEntry>& local_nets, LocalScalarContext& context);

}  // namespace norvex::design::internal::local_scalar::compiler_parts
