#pragma once

#include <span>

#include "design/errors.hpp"
#include "design/internal/design_parts/design_b0.hpp"

namespace norvex::design::internal::design_parts {

// The lookup tables of the document: from an svg id to its component designators (and to the
// one designator where there is only one), from a designator to the named nets its terminals
// lie on, and from a net name to its designators.
DesignResult<DesignIndexes> build_design_indexes(std::span<const DesignComponent> components,
                                                 std::span<const DesignNet> nets,
                                                 const compiled_graph::CompiledSchematicGraph& graph);

}  // namespace norvex::design::internal::design_parts
