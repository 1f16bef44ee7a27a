#pragma once

#include <optional>
#include <string>

#include "core/json.hpp"
#include "design/design_model/compiled_design.hpp"
#include "design/design_error.hpp"
#include "design/json_output/hierarchy_row_types.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::compiled_design::hierarchy_parts {

// The schematic hierarchy document of a compiled design: its sheets, the sheet symbols that
// place them, one path per placed sheet instance, the channels, the links between sheet entries
// and ports, the harness bundle links and what stayed unresolved. Every text and row is charged
// to the limits as it is made and the document's compact size is known exactly as it grows, so
// that a design too large to write is refused before anyone writes it. The value keeps its
// members in build order; it is not rendered here. The product takes the typed record below,
// made by the same builders; this form stays as the one the tests read that record against.
DesignResult<core::JsonValue> build_schematic_hierarchy_json(const CompiledDesign& design,
                                                             const project::DesignLimits& limits);

// The same document as the typed record the design product carries, built directly: the value
// the JSON document reads as, with the same charges, limits and errors. The JSON document holds
// a null where a sheet or channel has no logical sheet, and the record cannot hold one; such a
// record comes with `unreadable`, the reader's refusal of the first of them, which the product
// reports instead of the record.
struct HierarchyRecordBuild {
  json_output::SchematicHierarchy record;
  std::optional<std::string> unreadable;
};
DesignResult<HierarchyRecordBuild> build_schematic_hierarchy(const CompiledDesign& design,
                                                             const project::DesignLimits& limits);

}  // namespace norvex::design::compiled_design::hierarchy_parts
