#pragma once

// The decisions of a rename proposal checked against the review and the fresh compilation and
// turned into the edit request the planner executes: every decision names something the review
// showed, every reviewed field is decided explicitly, a renamed net has a complete authored
// naming and is unchanged since the review, a renamed field names only renamed nets, and only
// one standalone board project is touched.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "design/declarations.hpp"
#include "refactor/field_map_plan.hpp"
#include "refactor/input/rename_proposal.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kNetDecisionOutside = "Net decision is duplicate or outside reviewed contributors and impacts";
inline constexpr std::string_view kNetUndecided = "Net decision is undecided";
inline constexpr std::string_view kEmptyNetName = "Requested new net name must be nonempty";
inline constexpr std::string_view kIncompleteNaming = "Selected Design net has incomplete authored naming coverage";
inline constexpr std::string_view kNetChangedSinceReview = "Affected Design names, contributors or partitions changed since review";
inline constexpr std::string_view kNamelessPartition = "A nameless Design partition has no supported rename intent";
inline constexpr std::string_view kNotReviewedContributor = "Field decision is not a reviewed contributor";
inline constexpr std::string_view kDuplicateFieldDecision = "Duplicate reviewed field decision";
inline constexpr std::string_view kFieldUndecided = "Field decision is undecided";
inline constexpr std::string_view kRetainWithValue = "Retained field decisions require null new_value";
inline constexpr std::string_view kRenameNeedsValue = "Field rename requires a distinct nonempty authored value";
inline constexpr std::string_view kOtherProject = "Field decision refers to a different project";
inline constexpr std::string_view kSharedImpacts = "Shared source impacts require project-set execution";
inline constexpr std::string_view kImpactWithoutDecision = "Every renamed field impact requires an explicit net decision";
inline constexpr std::string_view kConflictingDecisions = "Conflicting decisions for one shared authored field";
inline constexpr std::string_view kUndecidedField = "Each reviewed authored field requires an explicit retain or rename decision";
inline constexpr std::string_view kNoRename = "Proposal has no explicit source-field rename";

// The new value of a rename, none for a retain, or the refusal of the action.
std::expected<std::optional<std::string>, RefactorError> check_field_decision(review_documents::FieldDecisionAction action,
                                                                              const std::optional<std::string>& new_value,
                                                                              std::string_view reviewed_value);

// Every child net the review summarised, then every impact of its distinct fields, once each:
// the occurrences a net decision may name.
NetOccurrenceSet collect_reviewed_targets(std::span<const design::NetExplanation> explanations,
                                          std::span<const design::FieldExplanation* const> distinct_fields);

// One side of a decided net's comparison: the compiled view, its query indexes (kept across the
// decisions) and the definition whose structural net holds the occurrence.
struct DecidedNetSide {
  const design::ValidatedCompiledView& view;
  design::QueryIndexes& indexes;
  std::string_view definition_id;
};
// The check both proposal roads make of a decided net before they accept its new name: in the
// reviewed view its naming was complete, and the fresh compile explains it with the same primary
// name, board nets and fields and reaches the same terminals. Gives the reviewed primary name.
std::expected<std::string, RefactorError> check_decided_net_unchanged(const DecidedNetSide& reviewed,
                                                                      const DecidedNetSide& fresh,
                                                                      const design::NetOccurrence& target);

std::expected<ProjectEditRequest, RefactorError> check_design_decisions(const std::filesystem::path& project_path,
                                                                        const CheckedRenameProposal& proposal,
                                                                        const design::PreparedDesign& prepared);

}  // namespace norvex::refactor
