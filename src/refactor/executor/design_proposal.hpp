#pragma once

// The proposal road of a board project: the rename proposal is read with its review, the
// project admitted and compiled afresh, the review proved to describe the current sources, the
// decisions checked and turned into an edit request, and the request planned; the sources are
// rechecked before and after planning. Nothing is written.

#include <expected>
#include <string_view>

#include "refactor/executor/design_edit_plan.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kRelocatedProposal =
    "Proposal execution requires the recorded original project paths; relocation is not qualified";

std::expected<DesignEditPlan, RefactorError> plan_design_proposal(std::string_view project_path, std::string_view proposal_path);

}  // namespace norvex::refactor
