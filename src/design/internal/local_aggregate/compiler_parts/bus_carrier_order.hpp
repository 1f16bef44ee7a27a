#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"

namespace norvex::design::internal::local_aggregate {

// The final order of a document's nets after its bus and harness compile: a net named with a
// bus range that an earlier net lists among its aliases moves to just before the first such
// net, together with whatever moved before it; every other net keeps its place. The list is
// either left as it was or rebuilt whole; no net is added, dropped or changed. It is the last
// stage: the state's index of the nets by position does not follow the new order.
DesignResult<void> order_bus_carriers(AggregateCompileState& state, std::vector<LocalNet>& nets);

}  // namespace norvex::design::internal::local_aggregate
