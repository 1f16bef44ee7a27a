#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_scalar/sources.hpp"

namespace norvex::design::internal::local_aggregate {

// What a document's aggregate compile is handed besides its state and nets: the role of each
// item, the net of each wire root and the scalar compile's port segments.

// The role of each item, its aggregate class: 1 when its name holds "..", else 2 when it has a
// harness type or one of its first two points touches a harness line or (at a tolerance of 0
// or more) lies within the tolerance of a harness connector's point, else 0.
DesignResult<std::vector<std::uint8_t>> aggregate_item_roles(const AggregateSource& source);

// The net of every wire point and port segment end of the scalar compile's nets, so that the
// root of any union-find over those wires finds the net of its group.
DesignResult<RootNets> local_net_index_by_root(std::span<const AggregateLine> wires,
                                               std::span<const std::optional<std::uint64_t>> wire_nets,
                                               std::span<const connectivity::WireSegment> port_segments = {},
                                               std::span<const std::uint64_t> port_segment_nets = {});

// The four stages of a document's aggregate compile, in their order: bus entry members, the
// harness compile, the synthetic sheet-entry nets, the bus-carrier order. The state must have
// begun on the nets.
DesignResult<void> compile_local_aggregate_stages(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                  std::span<const std::uint8_t> item_roles,
                                                  const RootNets& root_nets,
                                                  std::span<const local_scalar::PortSegment> port_segments,
                                                  const std::vector<ResolvedHarnessDefinition>& definitions);

}  // namespace norvex::design::internal::local_aggregate
