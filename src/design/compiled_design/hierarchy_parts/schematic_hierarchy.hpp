#pragma once

#include "core/json.hpp"
#include "design/design_model/compiled_design.hpp"
#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::compiled_design::hierarchy_parts {

// The schematic hierarchy document of a compiled design: its sheets, the sheet symbols that
// place them, one path per placed sheet instance, the channels, the links between sheet entries
// and ports, the harness bundle links and what stayed unresolved. Every text and row is charged
// to the limits as it is made and the document's compact size is known exactly as it grows, so
// that a design too large to write is refused before anyone writes it. The value keeps its
// members in document order; it is not rendered here.
DesignResult<core::JsonValue> build_schematic_hierarchy_json(const CompiledDesign& design,
                                                             const project::DesignLimits& limits);

}  // namespace norvex::design::compiled_design::hierarchy_parts
