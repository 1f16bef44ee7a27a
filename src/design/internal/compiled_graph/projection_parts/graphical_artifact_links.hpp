#pragma once

#include <string_view>

#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

// Ties one element of a page's drawing to the graph row it draws: appends the link row with
// its id derived from (page occurrence, target type, target, "sch.dwg_scene", element), its
// source identity naming the element, and its size charged. The same four texts twice are one
// link allocated twice, which the identity registry refuses.
DesignResult<void> project_graphical_artifact_link(GraphProjectionState& state, std::string_view page_occurrence_ref,
                                                   std::string_view target_type, std::string_view target_ref,
                                                   std::string_view element_id);

// The same link in two steps, for a caller that makes the link's id where the link is met but
// appends its row later, once the list can take all of its rows at one size: the id is derived
// and the row's size charged first, exactly as above, and the row is appended from the same
// texts and that id afterwards.
DesignResult<json_output::GraphRowId> charge_graphical_artifact_link(GraphProjectionState& state,
                                                                     std::string_view page_occurrence_ref,
                                                                     std::string_view target_type,
                                                                     std::string_view target_ref,
                                                                     std::string_view element_id);
DesignResult<void> append_graphical_artifact_link(GraphProjectionState& state, json_output::GraphRowId id,
                                                  std::string_view page_occurrence_ref, std::string_view target_type,
                                                  std::string_view target_ref, std::string_view element_id);

}  // namespace norvex::design::internal::compiled_graph::projection_parts
