#pragma once

#include <string_view>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/aggregate_endpoints.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"

namespace norvex::design::internal::local_aggregate {

// The allocator of a net's endpoint identities, from what the net holds now.
inline DesignResult<EndpointIdAllocator> new_endpoint_id_allocator(const LocalNet& net) {
  return EndpointIdAllocator::for_net(net);
}

// Adds a harness connector entry to the net as a "harness_entry" endpoint named `endpoint_name`,
// under "harness_entry:" and the entry's uid (its name without one), with ":duplicate:" and a
// number when the net holds that already. A typed provider gives the endpoint's source its
// occurrence and the entry's name as its path. The endpoint is counted against `endpoints`.
DesignResult<void> append_harness_entry_endpoint(LocalNet& net, const AggregateConnectorEntry& entry,
                                                 std::string_view endpoint_name, std::string_view document_name,
                                                 const AggregateItem* typed_provider, RunningCount& endpoints,
                                                 EndpointIdAllocator& allocator);

}  // namespace norvex::design::internal::local_aggregate
