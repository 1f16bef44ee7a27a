#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_scalar/sources.hpp"

namespace norvex::design::internal::local_aggregate {

// The harness half of a document's aggregate compile, after its bus entries: every harness
// connector is given the item that names its harness (its provider); every connector entry on a
// wire of a net is attached to that net under "{provider}.{entry}", and an entry on a wire of no
// net is kept for the synthetic harness wires; the connected harness context and the seeds of
// its members are found; then power networks, harness ports, synthetic harness wires, typed
// interfaces and the members of single typed components follow, in that order.
DesignResult<void> compile_local_aggregates(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                            std::span<const std::uint8_t> item_roles, const RootNets& root_nets,
                                            std::span<const local_scalar::PortSegment> port_segments,
                                            const std::vector<ResolvedHarnessDefinition>& definitions);

}  // namespace norvex::design::internal::local_aggregate
