#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"

namespace norvex::design::internal::local_aggregate {

// Sheet entries joined only by plain wires: the scalar compile makes no net for a wire group
// that carries nothing but sheet entries, yet the entries are joined. Each such group of two or
// more entries becomes one net of kind "sheet-entry-wire", named after its first entry, with a
// "sheet_entry" endpoint per entry identified by the group's least wire identity.
DesignResult<void> append_synthetic_sheet_entry_wires(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                                      const RootNets& root_nets);

// A synthetic net being made: its endpoints are counted on a count of its own, so that the
// document's budget is charged only for a net that is kept.
struct SyntheticNet {
  LocalNet net;
  EndpointIdAllocator ids;
  RunningCount endpoints;
};

// A new synthetic net named `name` (AllocationFailed `name_resource`) with the identity of `kind`.
DesignResult<SyntheticNet> start_synthetic_net(AggregateCompileState& state, std::string_view name,
                                               std::string_view kind, std::string_view name_resource);
// Appends the net when it joins two or more endpoints, charged to the document's endpoints and
// nets, and raises `kept`; a smaller one is dropped.
DesignResult<void> keep_synthetic_net(AggregateCompileState& state, std::vector<LocalNet>& nets, SyntheticNet& made,
                                      std::uint64_t& kept);

// Names the last endpoint of a synthetic net "{role}:{wire}:{position}"; Invariant "synthetic
// wire endpoint was not appended" when there is none.
DesignResult<void> assign_synthetic_endpoint_id(std::vector<LocalEndpoint>& endpoints, std::string_view wire_name,
                                                std::uint64_t position);

}  // namespace norvex::design::internal::local_aggregate
