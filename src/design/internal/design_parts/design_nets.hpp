#pragma once

#include <vector>

#include "design/budgets.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::design_parts {

// The nets of the design b0 document: one per flat net in compiled order, taken from the
// netlist's row for it when there is one (with the flat net's merged aliases and name sources)
// and built from the flat net otherwise, then the netlist rows that name no flat net; each is
// numbered by its place.
DesignResult<std::vector<DesignNet>> build_design_nets(const compiled_design::CompiledDesign& design,
                                                       const project::DesignLimits& limits);
// The same from the design's netlist built already.
DesignResult<std::vector<DesignNet>> build_design_nets(const compiled_design::CompiledDesign& design,
                                                       const compiled_design::CompiledDesignNetlist& netlist);

}  // namespace norvex::design::internal::design_parts
