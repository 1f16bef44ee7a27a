#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "design/internal/connectivity/index.hpp"
#include "design/errors.hpp"
#include "design/internal/netlist/union_find.hpp"

namespace norvex::design::internal::connectivity {

// The pins of one sheet attached to its wires. Pins on one spot form a cluster; a cluster that
// touches wires joins them and takes their set's root, one that touches nothing gets a root of
// its own (a floating root), so that every pin stands under exactly one root point.

inline constexpr std::string_view kGraphPhase = "connectivity_graph";

// The pins under each root, cluster by cluster (clusters in order of their lowest pin), pins
// ascending within a cluster. Pins are named by their position in the graph's pin list.
using PinGroups = std::map<ConnectivityPoint, std::vector<std::uint32_t>>;

struct ConnectivityGraph {
  std::vector<ConnectivityPoint> pin_roots;  // per pin, the root of its set
  PinGroups pin_groups;
  std::set<ConnectivityPoint> floating_roots;
};

// Appends pins to the root's list, growing it to twice its room (at least 4), or
// AllocationFailed {connectivity_graph, pin_groups, the length needed}.
DesignResult<void> extend_pin_group(PinGroups& pin_groups, const ConnectivityPoint& root,
                                    std::span<const std::uint32_t> pins);

DesignResult<ConnectivityGraph> build_connectivity_graph(std::span<const ConnectivityPoint> pins,
                                                         UnionFind& union_find, ConnectivityIndex& index,
                                                         std::int64_t tolerance, std::uint64_t net_items);

}  // namespace norvex::design::internal::connectivity
