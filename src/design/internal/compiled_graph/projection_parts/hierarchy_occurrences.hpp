#pragma once

#include <string>

#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

// Every sheet placement of the physical walk becomes a hierarchy occurrence: the page that
// places the symbol and its unit, and the unit of the placed sheet. The drawing of the symbol
// on its parent page is linked to the occurrence when it stands for that one occurrence alone,
// and every child unit learns the occurrence that leads to it. `unit_occurrence_key_index` maps
// each occurrence key of the walk to its unit occurrence.
DesignResult<void> project_hierarchy_occurrences(GraphProjectionState& state,
                                                 const TextMap<std::string>& unit_occurrence_key_index);

}  // namespace norvex::design::internal::compiled_graph::projection_parts
