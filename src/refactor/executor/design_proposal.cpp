#include "refactor/executor/design_proposal.hpp"

#include <filesystem>
#include <utility>
#include <variant>

#include "design/budgets.hpp"
#include "design/prepared.hpp"
#include "platform/forward_error.hpp"
#include "refactor/executor/design_decisions.hpp"
#include "refactor/executor/review_consistency.hpp"
#include "refactor/input/rename_proposal.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/source/preflight_recheck.hpp"

namespace norvex::refactor {


namespace {

// Taken by value, so the proposal dies here with the fresh compile.
std::expected<ProjectEditRequest, RefactorError> check_proposal_on_fresh_compile(const AdmittedProject& admitted,
                                                                                 CheckedRenameProposal proposal) {
  auto design = select_standalone_design(proposal.review.view.view);
  if (!design) return platform::forward_error(design);
  auto recorded = canonicalize_recorded_path(std::get<design::DesignSource>(*design->source).project_path);
  if (!recorded) return platform::forward_error(recorded);
  if (*recorded != admitted.project_path) return std::unexpected(RefactorError::rejected(kRelocatedProposal));
  // Labelled with the reviewed definition's id, so the fresh view's definition is comparable to it.
  auto prepared = design::prepare_project_design(admitted.project_path, design->id,
                                                                  design::DesignLimits{},
                                                                  design::ContractLimits{});
  if (!prepared) return std::unexpected(RefactorError::upstream(prepared.error()));
  if (auto same = check_design_review_unchanged(proposal, prepared->compiled_view); !same) return platform::forward_error(same);
  auto request = check_design_decisions(admitted.project_path, proposal, *prepared);
  if (!request) return platform::forward_error(request);
  if (auto unchanged = check_sources_unchanged_since_preflight(admitted); !unchanged) return platform::forward_error(unchanged);
  return request;
}

}  // namespace

std::expected<DesignEditPlan, RefactorError> plan_design_proposal(std::string_view project_path, std::string_view proposal_path) {
  auto proposal = read_rename_proposal(std::filesystem::path(proposal_path), design::ContractLimits{});
  if (!proposal) return platform::forward_error(proposal);
  auto admitted = admit_project_sources(std::filesystem::path(project_path));
  if (!admitted) return platform::forward_error(admitted);
  // The review, its view and the fresh compile are needed only until the decisions are turned
  // into an edit request; they are released before planning compiles twice more.
  auto request = check_proposal_on_fresh_compile(*admitted, std::move(*proposal));
  if (!request) return platform::forward_error(request);
  // Planned on this admission, which the checks above held the disk to.
  auto plan = plan_admitted_design_edits(*request, std::move(*admitted), std::nullopt);
  if (!plan) return platform::forward_error(plan);
  if (auto unchanged = check_sources_unchanged_since_preflight(plan->admitted_project); !unchanged) {
    return platform::forward_error(unchanged);
  }
  return plan;
}

}  // namespace norvex::refactor
