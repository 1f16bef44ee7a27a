#pragma once

#include "design/design_model/compiled_design.hpp"
#include "design/design_model/netlist_model.hpp"
#include "design/compiled_design/netlist_parts/netlist_resolution.hpp"
#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::compiled_design::netlist_parts {

// The netlist of a compiled design: a row for every component in the netlist and for every
// flattened net the netlist keeps. The design is measured against its ceilings first, the
// resolution indexes are built next, and every text the rows will copy is charged before the
// first row is built, so that nothing partial is ever returned.
DesignResult<CompiledDesignNetlist> build_compiled_design_netlist(const CompiledDesign& design,
                                                                  const project::DesignLimits& limits);

// The component rows: components with a display designator that take part in the netlist, in
// the design's order, their parameters one per name in byte order of the names.
DesignResult<std::vector<NetlistComponent>> build_netlist_components(const std::vector<CompiledComponentRow>& components,
                                                                     const NetlistResolutionContext& context,
                                                                     std::uint64_t components_ceiling);

// Whether a flat net of a single terminal shows more than that terminal: another object that
// names or joins it, or a removed one.
DesignResult<bool> single_terminal_net_has_evidence(const CompiledNetRow& net);

}  // namespace norvex::design::compiled_design::netlist_parts
