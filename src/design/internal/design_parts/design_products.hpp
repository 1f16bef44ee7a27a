#pragma once

#include <string>
#include <vector>

#include "design/budgets.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/errors.hpp"
#include "design/loaded_sources.hpp"
#include "design/model.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/source/loaded_design.hpp"

namespace norvex::design::internal::design_parts {

// What a finished compile keeps for its products, each absent until a compile succeeds.
struct DesignProductInputs {
  const source::LoadedDesign* loaded_design = nullptr;
  const compiled_design::CompiledDesign* compiled_design = nullptr;
  const compiled_graph::CompiledSchematicGraph* compiled_schematic_graph = nullptr;
  const std::vector<PhysicalPageMetadata>* physical_page_metadata = nullptr;
  project::DesignLimits limits;
};

// The design b0 record of a finished compile. The design-wide budgets run first, so that a
// design too large for the document fails before any member is built; then every member is
// built in the document's order. Nothing partial is returned.
DesignResult<DesignB0> design_products(const DesignProductInputs& inputs, bool include_indexes,
                                       bool include_compile_details);

// The design b0 text of a finished compile: the record, the limits validated, its rows
// counted, and the text measured and written into a buffer of exactly that size.
DesignResult<std::string> design_products_to_design_b0_json(const DesignProductInputs& inputs, bool include_indexes,
                                                            bool include_compile_details);

// The text of a hierarchy mode: "AUTOMATIC", "FLAT", "HIERARCHICAL", "GLOBAL",
// "STRICT_HIERARCHICAL" or "UNKNOWN".
std::string_view net_identifier_scope_name(std::int64_t hierarchy_mode);

}  // namespace norvex::design::internal::design_parts
