#pragma once

// Test helper: naming reviews and rename proposals made from an admitted compiled view, as the
// review would have been taken from it. For chosen nets it asks the view's own queries for
// their explanations and, when asked, the selection of one source object, derives the
// observations those facts give, and writes the view file, the review and a proposal into a
// folder. The board and multi-board refactor tests build their inputs with it.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/compilation.hpp"
#include "design/views.hpp"
#include "refactor/refactor_error.hpp"
#include "review_documents/proposal_decisions.hpp"
#include "review_documents/review_documents_test_support.hpp"
#include "review_documents/review_observations.hpp"

namespace norvex::refactor::testing {

// The source object a review selects: its key, where in the hierarchy, and its page if given.
struct SelectionChoice {
  design::internal::json_output::CompiledSourceKey key;
  std::vector<std::string> instance_path;
  std::optional<std::string> page_ref;
};

struct GeneratedReview {
  std::string view_text;  // the compiled view document
  std::vector<design::internal::compiled_view::NetExplanation> explanations;
  std::optional<design::internal::compiled_view::SourceSelection> selection;
  std::vector<review_documents::ReviewObservation> observations;

  // The review document naming `view_file` as its compiled view.
  std::string review_text(std::string_view view_file,
                          review_documents::testing::RecordLayout layout = review_documents::testing::RecordLayout::Declared) const;
};

// The review of the nets (in that order) and of the selection; a failing query is carried whole.
std::expected<GeneratedReview, RefactorError> generate_review(const design::internal::compilation::ValidatedCompiledView& view,
                                                              std::span<const design::internal::json_output::NetOccurrence> nets,
                                                              const std::optional<SelectionChoice>& selection = std::nullopt);

// The proposal document naming `review_file`.
std::string proposal_text(std::string_view review_file, const std::vector<review_documents::NetDecision>& net_decisions,
                          const std::vector<review_documents::FieldDecision>& field_decisions);

struct ReviewFiles {
  std::filesystem::path view;      // folder/view.json
  std::filesystem::path review;    // folder/review.json
  std::filesystem::path proposal;  // folder/proposal.json
};

// Writes the three files (the folder must exist); the proposal carries the given decisions.
ReviewFiles write_review_files(const std::filesystem::path& folder, const GeneratedReview& review,
                               const std::vector<review_documents::NetDecision>& net_decisions = {},
                               const std::vector<review_documents::FieldDecision>& field_decisions = {});

// A decision renaming each explained net to its name with `suffix` appended (kept null for a
// net without a name), and one renaming each distinct explained field likewise.
std::vector<review_documents::NetDecision> rename_every_net(const GeneratedReview& review, std::string_view suffix);
std::vector<review_documents::FieldDecision> rename_every_field(const GeneratedReview& review, std::string_view suffix);

}  // namespace norvex::refactor::testing
