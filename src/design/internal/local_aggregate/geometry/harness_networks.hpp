#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/geometry/geometry.hpp"
#include "design/internal/local_aggregate/geometry/polyline_index.hpp"

namespace norvex::design::internal::local_aggregate {

// The signal harness lines of a sheet joined into networks: lines touch when an end of one
// touches the other, and a network is all that is reached that way from a line of two or more
// vertices. The lines connected to any point are then the networks of the lines the point
// touches, so each such question costs one lookup instead of a walk over the lines.
struct HarnessNetworks {
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> network_of;             // per line; kNone for a line in none
  std::vector<std::vector<std::uint64_t>> networks;  // ascending line positions
};

// The networks, numbered in the order of their first line of two or more vertices. Each lookup
// of the index charges one geometric test per candidate line it yields (one when it yields
// none) to `tests`.
DesignResult<HarnessNetworks> join_harness_networks(const PolylineIndex& index, std::span<const AggregateLine> lines,
                                                    std::int64_t tolerance, RunningCount& tests);

// The ascending positions of the harness lines connected to a point: those the point touches,
// then every line touching a line already found. The lookup of the lines near the point charges
// its candidates (at least one) to `tests`.
DesignResult<std::vector<std::uint64_t>> collect_connected_harnesses(const HarnessNetworks& networks,
                                                                     const PolylineIndex& index,
                                                                     std::span<const AggregateLine> lines,
                                                                     const ConnectivityPoint& point,
                                                                     std::int64_t tolerance, RunningCount& tests);

// The networks the point touches, ascending, after the same charge.
DesignResult<std::vector<std::uint32_t>> touched_harness_networks(const HarnessNetworks& networks,
                                                                  const PolylineIndex& index,
                                                                  std::span<const AggregateLine> lines,
                                                                  const ConnectivityPoint& point,
                                                                  std::int64_t tolerance, RunningCount& tests);

}  // namespace norvex::design::internal::local_aggregate
