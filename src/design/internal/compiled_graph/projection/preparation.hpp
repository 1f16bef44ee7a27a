#pragma once

#include <string>
#include <utility>

#include "design/internal/compiled_graph/projection/projection_context.hpp"

namespace norvex::design::internal::compiled_graph::projection {

// Every physical page of the design realized once per place the hierarchy puts it, in
// realization order: roots by ordinal, each followed depth first by the pages its sheet symbols
// place (siblings by their symbols' source ids). Each occurrence gets an occurrence path, an
// instance path and a key unique in the design; a cycle of placements is refused.
DesignResult<void> realize_physical_page_occurrences(ProjectionContext& context);

// The occurrence path and the instance path of a document realized as a root.
DesignResult<std::pair<std::string, std::string>> root_physical_occurrence_paths(
    GraphProjectionState& state, const compiled_design::CompiledPhysicalDocumentRow& document);

// The first half of the projection: the physical collections held to their limits, the pages
// realized, the design's diagnostics indexed, the header charged, then the unit and page
// definitions, the unit and page occurrences with their realized page contexts, and the
// hierarchy occurrences.
DesignResult<ProjectionContext> prepare_graph_projection(const compiled_design::CompiledDesign& design,
                                                         const project::DesignLimits& limits,
                                                         std::uint64_t generated_string_bytes_used,
                                                         core::JsonValue design_scope,
                                                         const RealizedPageSheetNumbers* sheet_numbers);

// The unit and page definitions: one of each per distinct logical source path. Fills the two
// logical indexes (logical document id to its unit and to its page definition).
DesignResult<void> project_unit_and_page_definitions(ProjectionContext& context, TextMap<std::string>& unit_index,
                                                     TextMap<std::string>& page_index);

// One unit and one page occurrence per realized page, with its realized page context; returns
// the occurrence key to unit occurrence index.
DesignResult<TextMap<std::string>> project_unit_and_page_occurrences(ProjectionContext& context,
                                                                     const TextMap<std::string>& unit_index,
                                                                     const TextMap<std::string>& page_index);

}  // namespace norvex::design::internal::compiled_graph::projection
