#pragma once

#include <vector>

#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/design_parts/design_b0.hpp"

namespace norvex::design::internal::design_parts {

// Every name a compiled net is offered: its published name (the winner), its original and
// override names and compiled aliases, and the names of its items and endpoints (candidates),
// each trimmed, with where it came from; blanks and repeats of the whole record are dropped.
DesignResult<std::vector<DesignNameSource>> collect_net_name_sources(const compiled_design::CompiledNetRow& net);

}  // namespace norvex::design::internal::design_parts
