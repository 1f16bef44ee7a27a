#pragma once

// The System refactor's planning before anything is written. The requests name board child
// projects and the fields of their documents; a document may be a source of several children,
// so each edit is collected once per document, checked over the System's compiled view (its
// old value current, every child net it reaches decided by a request), and handed to every child
// using that document. Each edited child is then planned as a board project, the children agree
// on the bytes and facts of every shared document, untouched children are baselined, and the
// System's membership is snapshot. The field-map road admits and prepares the System and plans
// its requests.
// Takes: the AdmittedSystem, its PreparedSystem and the requests (or the PrjMbd path and the
// requests). Gives: the SystemEditPlan.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

#include "refactor/executor/design_edit_plan.hpp"
#include "refactor/field_map_plan.hpp"
#include "refactor/system/membership.hpp"
#include "refactor/system/proposal_resolution.hpp"
#include "refactor/system/system_admission.hpp"
#include "refactor/system/untouched_child_baseline.hpp"

namespace norvex::refactor::system {

inline constexpr std::string_view kUndeclaredChild = "Refactor request selects an undeclared child project";
inline constexpr std::string_view kDuplicateChildRequest = "Duplicate child project request";
inline constexpr std::string_view kDuplicateSourceFieldEdit = "Duplicate source-field edit";
inline constexpr std::string_view kStaleSharedValue = "Expected shared source-field value is stale";
inline constexpr std::string_view kUnacknowledgedImpact = "Shared source edit has an unacknowledged System/project net impact";
inline constexpr std::string_view kUntouchedUser = "A renamed source file is used by an unqualified untouched project";
inline constexpr std::string_view kNoSystemEdits = "System refactor has no selected authored edits";
inline constexpr std::string_view kConflictingPredictions = "Conflicting shared authored readback predictions";
inline constexpr std::string_view kChangedNetWithoutEdit = "Changed child net has no selected authored edit";

using RequestedChildren = std::map<std::filesystem::path, ProjectEditRequest, PathComponentLess>;

struct SystemEditPlan {
  AdmittedSystem admitted_system;
  std::vector<DesignEditPlan> child_edit_plans;  // child path order
  AdmittedFiles edited_documents;                // absolute path to predicted bytes
  std::map<std::filesystem::path, AuthoredFacts, PathComponentLess> predicted_facts;
  std::map<std::filesystem::path, NetPartitionMap, PathComponentLess> expected_partitions;
  std::map<std::filesystem::path, UntouchedChildBaseline, PathComponentLess> untouched_baselines;
  SystemMembership expected_membership;
  std::uint64_t authored_edit_count = 0;
  // The console lines (each behind the word of its level) of the System's own findings (its project, system document and net graph);
  // each child's are its plan's.
  std::vector<std::string> system_findings;
};

// The requests checked and their edits collected once per document and field.
std::expected<void, RefactorError> admit_system_edit_requests(const AdmittedSystem& system,
                                                             std::span<const ProjectEditRequest> requests,
                                                             RequestedChildren& children, SharedFieldEdits& edits);
std::expected<void, RefactorError> check_shared_field_edits(const multiboard::project::PreparedSystem& prepared,
                                                           const RequestedChildren& children, const SharedFieldEdits& edits);
std::expected<void, RefactorError> distribute_shared_field_edits(const AdmittedSystem& system, const SharedFieldEdits& edits,
                                                                RequestedChildren& children);

// Whether an edit's document is one of the project's local files or shared dependencies.
bool child_uses_edited_document(std::span<const SharedFieldEdit> edits, const AdmittedProject& project);
bool authored_facts_differ(const AuthoredFacts& a, const AuthoredFacts& b);

std::expected<SystemEditPlan, RefactorError> plan_system_edits(const AdmittedSystem& system,
                                                              const multiboard::project::PreparedSystem& prepared,
                                                              std::vector<ProjectEditRequest> requests);

std::expected<SystemEditPlan, RefactorError> plan_system_field_map(const std::filesystem::path& project,
                                                                  std::vector<ProjectEditRequest> requests);

}  // namespace norvex::refactor::system
