#pragma once

// The routing-context document of one captured board: its nets with their class and pair
// memberships, net classes, differential pairs, pair classes and rules, the warnings met while
// joining them by name and the counts of its lists, all charged to one budget under the caller's
// limits, written pretty and read back checked before the bytes are handed over.

#include <string>
#include <string_view>

#include "design_review/pcb_context/pcb_sources.hpp"

namespace norvex::design_review::pcb_context {

ContextResult<std::string> write_pcb_routing_context(const CapturedPcbSources& sources, std::string_view selector,
                                                     const design::ContractLimits& limits);

}  // namespace norvex::design_review::pcb_context
