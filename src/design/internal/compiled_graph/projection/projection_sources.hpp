#pragma once

#include <vector>

#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::compiled_graph::projection {

// What the projection reads of the compile's schematic sources, one view per source of the
// compile order (a view's position is the ordinal of its logical document): each source
// component with a UniqueID, its pins with their prepared identities and the records it owns,
// and each sheet symbol with the unique ids of its entries.
DesignResult<std::vector<ProjectionSourceView>> collect_projection_sources(const source::LoadedDesign& design);

}  // namespace norvex::design::internal::compiled_graph::projection
