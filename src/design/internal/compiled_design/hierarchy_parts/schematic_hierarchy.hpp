#pragma once

#include <optional>
#include <string>

#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/internal/json_output/hierarchy_row_types.hpp"
#include "design/model.hpp"
#include "design/internal/project/design_limits.hpp"

namespace norvex::design::internal::compiled_design::hierarchy_parts {

// The schematic hierarchy document of a compiled design as the typed record the design product
// carries: its sheets, the sheet symbols that place them, one path per placed sheet instance,
// the channels, the links between sheet entries and ports, the harness bundle links and what
// stayed unresolved. Every text and row is charged to the limits as it is made and the record's
// compact written size is known exactly as it grows, so that a design too large to write is
// refused before anyone writes it. Where a sheet or channel has no logical sheet the document
// would hold a null index that the record cannot hold; such a record comes with `unreadable`,
// the reader's refusal of the first of them, which the product reports instead of the record.
struct HierarchyRecordBuild {
  json_output::SchematicHierarchy record;
  std::optional<std::string> unreadable;
};
DesignResult<HierarchyRecordBuild> build_schematic_hierarchy(const CompiledDesign& design,
                                                             const project::DesignLimits& limits);

}  // namespace norvex::design::internal::compiled_design::hierarchy_parts
