#pragma once

#include <cstdint>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/harness_context.hpp"

namespace norvex::design::internal::local_aggregate {

// Which local net carries one leaf of a connected harness component's definition: the walk goes
// from the component along the leaf's path, entry by entry and component by component, to the
// connector entries attached to nets (the anchors), and answers with the one net they agree on,
// none, or a conflict. `references` receives the (component, position) pairs it went through;
// each is walked once per leaf. The walk keeps its own stack, as deep as the leaf's path.
DesignResult<ConnectedMemberOutcome> resolve_connected_member(AggregateCompileState& state,
                                                              const std::vector<LocalNet>& nets,
                                                              ConnectedMemberContext& members,
                                                              const ResolvedHarnessLeaf& leaf,
                                                              std::uint64_t component,
                                                              ConnectionReferences& references);

// The source row of an anchor's endpoint, refused (Contract) when the net, the endpoint or its
// source is gone or the endpoint is no longer the entry's.
DesignResult<const LocalNetItem*> resolve_connected_scalar_anchor(const std::vector<LocalNet>& nets,
                                                                   const AggregateConnectorEntry& entry,
                                                                   std::uint64_t net, std::uint64_t endpoint);

}  // namespace norvex::design::internal::local_aggregate
