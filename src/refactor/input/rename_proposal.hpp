#pragma once

// A rename proposal as the user wrote it: the naming review it was made on (relative to the
// proposal's folder) and the decisions on net names and authored fields, read strictly and
// with the identities the decisions use checked. Whether the decisions fit the review or the
// design is judged by the planners.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "refactor/input/naming_review.hpp"
#include "refactor/refactor_error.hpp"
#include "review_documents/proposal_decisions.hpp"

namespace norvex::refactor {

struct RenameProposalDecisions {
  std::string review_file;  // as written
  std::vector<review_documents::NetDecision> net_decisions;
  std::vector<review_documents::FieldDecision> field_decisions;
};

// The proposal's decisions, read and checked, and the canonical path of the review it names:
// the file is read strictly, the document parsed, every net decision and then every field
// decision checked, and the review's path resolved. The review itself is not opened here.
struct ReadRenameProposal {
  RenameProposalDecisions decisions;
  std::filesystem::path review_path;
};
std::expected<ReadRenameProposal, RefactorError> read_rename_proposal_decisions(
    const std::filesystem::path& path, const design::ContractLimits& limits);

// The whole proposal: its decisions read and checked as above, then its review read and proved
// (only once the proposal itself has passed). A proposal never comes back without its review.
struct CheckedRenameProposal {
  CheckedNamingReview review;
  std::string review_file;  // as written
  std::vector<review_documents::NetDecision> net_decisions;
  std::vector<review_documents::FieldDecision> field_decisions;
};
std::expected<CheckedRenameProposal, RefactorError> read_rename_proposal(const std::filesystem::path& path,
                                                                         const design::ContractLimits& limits);

// The document parsed from checked bytes; failures are "{} at line {} column {}".
std::expected<RenameProposalDecisions, RefactorError> parse_rename_proposal(std::string_view bytes);

// The identities of the decisions, net decisions first, each list in order: the first failure.
std::expected<void, RefactorError> check_proposal_decisions(const RenameProposalDecisions& decisions);

// "source:sha256:" and 64 lowercase hexadecimal digits.
bool is_owner_source_key(std::string_view text);

}  // namespace norvex::refactor
