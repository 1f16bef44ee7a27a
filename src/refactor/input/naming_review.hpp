#pragma once

// A naming review as the refactor trusts it: read strictly, then proved against the compiled
// view file it names. Every explanation, the selection and the observations must be exactly
// what that view gives today; a review that passes comes back with its admitted view, which the
// planners compare with the freshly compiled design. The review is only read.

#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "design/views.hpp"
#include "refactor/refactor_error.hpp"
#include "review_documents/review_observations.hpp"

namespace norvex::refactor {

struct CheckedNamingReview {
  design::ValidatedCompiledView view;
  std::vector<design::NetExplanation> explanations;  // in document order
  std::optional<design::SourceSelection> selection;
};

// The review document as written, before anything is proved.
struct NamingReviewDocument {
  std::string compiled_view_file;
  std::optional<design::SourceSelection> selection;
  std::vector<design::NetExplanation> explanations;
  std::vector<review_documents::ReviewObservation> observations;
};

inline constexpr std::string_view kDuplicateReviewNetExplanation = "Duplicate review net explanation";
inline constexpr std::string_view kReviewExplanationDisagrees = "Review explanation disagrees with its compiled view";
inline constexpr std::string_view kReviewSelectionDisagrees = "Review selection disagrees with its compiled view";
inline constexpr std::string_view kReviewObservationsDisagree = "Review observations disagree with admitted facts";

// The review file read strictly and parsed, its compiled view file (relative to the review's
// folder) read strictly and admitted, and the review proved against it; or the first failure.
std::expected<CheckedNamingReview, RefactorError> read_naming_review(const std::filesystem::path& path,
                                                                     const design::ContractLimits& limits);

// The document parsed from checked bytes; failures are "{} at line {} column {}".
std::expected<NamingReviewDocument, RefactorError> parse_naming_review(std::string_view bytes);

// The proof on its own, in this order: no net explained twice (before anything is recomputed),
// each explanation equal to the view's, the selection equal to the view's and touching exactly
// the explained nets, the observations equal to those the facts give.
std::expected<void, RefactorError> check_naming_review(const NamingReviewDocument& document,
                                                       const design::ValidatedCompiledView& view);
// The proof, then the checked review holding the view.
std::expected<CheckedNamingReview, RefactorError> prove_naming_review(NamingReviewDocument document,
                                                                      design::ValidatedCompiledView view);

// Net occurrences ordered by their instance path texts, then their net; two are one entry
// exactly when they are equal.
struct NetOccurrenceOrder {
  bool operator()(const design::NetOccurrence& a, const design::NetOccurrence& b) const;
};
using NetOccurrenceSet = std::set<design::NetOccurrence, NetOccurrenceOrder>;
NetOccurrenceSet collect_net_occurrence_set(std::span<const design::NetOccurrence> occurrences);

}  // namespace norvex::refactor
