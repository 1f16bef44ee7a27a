#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_context.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_ports.hpp"

namespace norvex::design::internal::local_aggregate {

// The harness types under which a port is known: its own, then, in a project compile, those
// the project's sheet entries impose on it (other than its own, ignoring case).
DesignResult<std::vector<std::string>> typed_port_types(AggregateCompileState& state, std::uint64_t item);

// Every port or sheet entry of the document that stands for a whole harness, with the
// definition that applies to it, expanded into member nets: the items the nets' endpoints name,
// the ports on harness connectors of their type, the ports the project traced, and the sheet
// entries the nets already represent. `connector_ports` lists per connector the items that may
// name its harness; `requests` are the endpoints of the nets before the synthetic harness wires.
DesignResult<void> match_typed_interfaces(AggregateCompileState& state, std::vector<LocalNet>& nets,
                                          const std::vector<ResolvedHarnessDefinition>& definitions,
                                          std::span<const std::vector<std::uint64_t>> connector_ports,
                                          std::span<const TypedCarrier> requests, ConnectedMemberContext& members);

}  // namespace norvex::design::internal::local_aggregate
