#pragma once

// What a resolved field map asks of one board project, and the one form in which the board
// project's planner takes edits: the project file, its net name decisions (retaining ones
// included) and its field edits grouped by document. A field map's plan becomes a project edit
// request by this one conversion, whichever road (CSV or rename template) the field map came by.

#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "refactor/source_field_edits.hpp"
#include "refactor/net_name_decision.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

using FieldEdit = SourceFieldEdit;

struct DocumentFieldEdits {
  std::filesystem::path document_path;
  std::vector<FieldEdit> edits;  // by object uid, owner uid, field, object kind
  bool operator==(const DocumentFieldEdits&) const = default;
};

struct FieldMapProjectPlan {
  std::filesystem::path project_path;  // canonical
  std::vector<NetNameDecision> net_name_decisions;  // by net id
  std::vector<DocumentFieldEdits> document_edits;    // by document path, component by component
  bool operator==(const FieldMapProjectPlan&) const = default;
};

struct DocumentEditBatch {
  std::filesystem::path document_path;  // relative to the project folder, or absolute
  std::vector<FieldEdit> edits;
  bool operator==(const DocumentEditBatch&) const = default;
};

struct ProjectEditRequest {
  std::filesystem::path project_path;
  std::vector<NetNameDecision> net_decisions;  // net key, expected old name, new name
  std::vector<DocumentEditBatch> batches;
  bool operator==(const ProjectEditRequest&) const = default;
};

inline constexpr std::string_view kFieldMapHasNoSelectedEdits = "Field map has no selected authored edits";

ProjectEditRequest to_project_edit_request(const FieldMapProjectPlan& plan);

// The request of the plan whose project is `project_path` (compared component by component),
// or "Field map has no selected authored edits" when the field map planned nothing for it.
std::expected<ProjectEditRequest, RefactorError> field_map_edit_request(std::span<const FieldMapProjectPlan> plans,
                                                                        const std::filesystem::path& project_path);

}  // namespace norvex::refactor
