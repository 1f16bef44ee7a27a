#pragma once

// The proposal road of a System refactor. A rename proposal carries the naming review it was
// decided on, and the review the System's compiled view as it was reviewed. Over the current
// sources everything the decisions rest on is derived again and compared with the review: each
// reviewed net explains the same way with the same System links; each decided net is a child
// Design net of one module level, unchanged with its terminals; each field decision names a
// reviewed field whose impacts are unchanged. Decisions on the occurrences of one board net
// through several modules agree and leave one decision; a renamed field reaches only decided
// occurrences. The accepted decisions become one edit request per board project, planned by the
// System edit planner. Nothing is written.
// Takes: the PrjMbd path and the proposal path as the user wrote them. Gives: the SystemEditPlan.

#include <expected>
#include <string_view>

#include "refactor/input/naming_review.hpp"
#include "refactor/system/system_edit_plan.hpp"

namespace norvex::refactor::system {

inline constexpr std::string_view kProposalNotSystem = "System proposal requires an admitted System source";
inline constexpr std::string_view kNetDecisionUndecidedOrEmpty = "Net decision is undecided or empty";
inline constexpr std::string_view kNetDecisionOnSystemName = "Net decisions must select child Design nets, not System parent names";
inline constexpr std::string_view kDesignSourceChanged = "Affected Design source or compile context changed since review";
inline constexpr std::string_view kConflictingRepeatedDecisions = "Conflicting repeated project/net decisions";
inline constexpr std::string_view kFreshDefinitionUnavailable = "Fresh source-field definition unavailable";
inline constexpr std::string_view kFieldProjectMismatch = "Reviewed field project does not match its current definition";
inline constexpr std::string_view kRepeatedImpactUndecided =
    "Every renamed field impact requires an explicit net decision, including repeated instances outside the selected System net";
inline constexpr std::string_view kRenameWithoutNetDecision = "Renamed field project has no explicit net decision";

std::expected<SystemEditPlan, RefactorError> plan_system_proposal(std::string_view project_path, std::string_view proposal_path);

}  // namespace norvex::refactor::system
