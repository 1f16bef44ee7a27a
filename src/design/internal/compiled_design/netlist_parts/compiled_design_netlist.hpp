#pragma once

#include "design/internal/compiled_design/netlist_parts/netlist_resolution.hpp"
#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/products.hpp"
#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::compiled_design::netlist_parts {

// The component rows: components with a display designator that take part in the netlist, in
// the design's order, their parameters one per name in byte order of the names.
DesignResult<std::vector<NetlistComponent>> build_netlist_components(const std::vector<CompiledComponentRow>& components,
                                                                     const NetlistResolutionContext& context,
                                                                     std::uint64_t components_ceiling);

// Whether a flat net of a single terminal shows more than that terminal: another object that
// names or joins it, or a removed one.
DesignResult<bool> single_terminal_net_has_evidence(const CompiledNetRow& net);

}  // namespace norvex::design::internal::compiled_design::netlist_parts
