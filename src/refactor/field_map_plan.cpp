/*
 * Finds a project's plan by its path and copies it into the request form, keeping documents and
 * edits in plan order.
 */
#include "refactor/field_map_plan.hpp"

#include "core/checked_reserve.hpp"

namespace norvex::refactor {

ProjectEditRequest to_project_edit_request(const FieldMapProjectPlan& plan) {
  ProjectEditRequest request{plan.project_path, plan.net_name_decisions, {}};
  core::reserve_bounded(request.batches, plan.document_edits.size());
  for (const DocumentFieldEdits& document : plan.document_edits) {
    request.batches.push_back(DocumentEditBatch{document.document_path, document.edits});
  }
  return request;
}

std::expected<ProjectEditRequest, RefactorError> field_map_edit_request(std::span<const FieldMapProjectPlan> plans,
                                                                        const std::filesystem::path& project_path) {
  for (const FieldMapProjectPlan& plan : plans) {
    // The first plan with this path is used, even if its lists are empty; the refusal below is for
    // a path that no plan has.
    if (plan.project_path == project_path) return to_project_edit_request(plan);
  }
  return std::unexpected(RefactorError::rejected(kFieldMapHasNoSelectedEdits));
}

}  // namespace norvex::refactor
