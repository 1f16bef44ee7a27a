#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/connectivity/index.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"

namespace norvex::design::internal::local_aggregate {

class StageWireIndex;

// The buses of a sheet turned into nets: every item named with a bus range (or holding "..")
// gets the net that carries it, registered under the root of the bus line it touches; a bus
// keeps one link identity; the label whose name comes first in natural order dominates its bus,
// so that the members of every other label there join the dominant label's members position by
// position; and every range is expanded into its member nets.

// The items of a bus-class item role, one byte per item.
inline constexpr std::uint8_t kBusCarrierRole = 1;
inline constexpr std::uint8_t kHarnessCarrierRole = 2;

using BusCarriersByRoot = std::map<ConnectivityPoint, std::vector<std::uint64_t>>;

// The root of the bus line the first of the points touches, if any.
DesignResult<std::optional<ConnectivityPoint>> first_contact_root(std::span<const ConnectivityPoint> points,
                                                                  connectivity::ConnectivityIndexBuild& bus,
                                                                  std::int64_t tolerance);

// Whether the candidate's description of a bus is to replace the one a carrier net holds.
DesignResult<bool> prefer_bus_connection(const local_scalar::BusConnection& candidate,
                                         const std::optional<local_scalar::BusConnection>& current,
                                         std::optional<std::pair<std::uint64_t, std::uint64_t>> candidate_range,
                                         std::uint64_t current_count, std::uint64_t current_low_bound);

// "bus-link:{x}:{y}:{x_frac}:{y_frac}", the identity of a bus whose lines have none, charged as a
// generated text before it is written.
DesignResult<std::string> bus_root_link_id(AggregateCompileState& state, const ConnectivityPoint& root);

// The naming rank of a bus item of a kind under the state's options.
std::int64_t bus_name_rank(const AggregateCompileState& state, AggregateItemKind kind);

// The carriers, link identities, dominant labels, seeds and members of the document's buses.
// `bus` indexes the bus lines (and bus ports), `wire` the wires; `bus_link_ids` keeps the link
// identity of each bus root across calls.
DesignResult<BusCarriersByRoot> compile_bus_carriers(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                     std::span<const std::uint8_t> item_roles,
                                                     connectivity::ConnectivityIndexBuild& bus, StageWireIndex& wire,
                                                     std::map<ConnectivityPoint, std::string>& bus_link_ids,
                                                     std::string_view document_name, const RootNets& root_nets);

// The physical bus seeds: for each bus entry from a dominant-labelled bus to a wire whose net
// carries a plain label named like a member of that bus, that member's position is given the
// net; buses whose seeds disagree or that meet a net that rules seeding out get none. Writes
// the state's `physical_bus_member_contexts`.
DesignResult<void> collect_bus_seeds(AggregateCompileState& state, const std::vector<LocalNet>& nets,
                                     connectivity::ConnectivityIndexBuild& bus, StageWireIndex& wire,
                                     const RootNets& root_nets);

}  // namespace norvex::design::internal::local_aggregate
