/*
 * Accepts a naming review only when recomputing its contents from the compiled view gives the same
 * values again. The review's bytes go through a strict read and the parser into a plain document,
 * whose view path leads to a second strict read and the view's own admission. Document and view
 * then move together into the proof, which compares the stored explanations, selection and
 * observations with fresh ones. The first failing step returns its refusal, so later steps can
 * rely on what earlier ones established.
 */
#include "refactor/input/naming_review.hpp"

#include <utility>

#include "design/views.hpp"
#include "core/json_read/described_rows.hpp"
#include "core/json_rows/row_fields.hpp"
#include "platform/forward_error.hpp"
#include "refactor/input/admission_notes.hpp"
#include "refactor/input/parse_document.hpp"
#include "refactor/input/strict_json_file.hpp"
#include "review_documents/net_explanations.hpp"
#include "review_documents/review_words.hpp"
#include "review_documents/source_selection_document.hpp"

namespace norvex::refactor {

// An absent selection key leaves the optional empty, while an explicit null is refused as a wrong
// type. An empty view path is refused during parsing, so that message carries a line and column.
constexpr auto describe(core::json_rows::RowOf<NamingReviewDocument>) {
  using R = NamingReviewDocument;
  using namespace core::json_rows;
  return row_fields("NamingReviewA0", constant("schema", review_documents::kNamingReviewA0Schema),
                    checked("compiled_view_file", &R::compiled_view_file, review_documents::refuse_empty_text),
                    omitted("selection", &R::selection), field("explanations", &R::explanations),
                    field("observations", &R::observations));
}

}  // namespace norvex::refactor

namespace norvex::refactor {


bool NetOccurrenceOrder::operator()(const design::NetOccurrence& a, const design::NetOccurrence& b) const {
  if (a.instance_path != b.instance_path) return a.instance_path < b.instance_path;
  return a.net_ref < b.net_ref;
}

// Repeats collapse and order is lost: N1, N2, N1 gives the same set as N2, N1. A caller that cares
// about duplicates has to compare sizes as well.
NetOccurrenceSet collect_net_occurrence_set(std::span<const design::NetOccurrence> occurrences) {
  return NetOccurrenceSet(occurrences.begin(), occurrences.end());
}

std::expected<NamingReviewDocument, RefactorError> parse_naming_review(std::string_view bytes) {
  return parse_document<NamingReviewDocument>(bytes);
}

std::expected<void, RefactorError> check_naming_review(const NamingReviewDocument& document,
                                                       const design::ValidatedCompiledView& view) {
  // Used twice: its size exposes duplicates (two rows for N1 leave one target), and later it is
  // compared with the nets of the selection.
  NetOccurrenceSet targets;
  for (const design::NetExplanation& explanation : document.explanations) targets.insert(explanation.target);
  if (targets.size() != document.explanations.size()) return refusal(kDuplicateReviewNetExplanation);

  // The schema word carries no data, so the rows compare whole, member by member. The view's
  // indexes are built once for all the explanations.
  design::QueryIndexes indexes(view);
  for (const design::NetExplanation& stored : document.explanations) {
    // Only the stored target feeds the query, so the other stored values are compared and never
    // used as input. A net the view lacks ends with the query's own message.
    auto fresh = design::explain_net(view, indexes, stored.target);
    if (!fresh) return refusal(fresh.error().message());
    if (*fresh != stored) return refusal(kReviewExplanationDisagrees);
  }

  if (document.selection) {
    const design::SourceSelection& stored = *document.selection;
    design::DerivedRelationshipBudget budget{0, view.limits.max_endpoints};
    auto fresh = design::select_source(view, indexes, stored.selected.source_key, stored.selected.instance_path, stored.page_ref, budget);
    if (!fresh) return refusal(fresh.error().message());
    // Comparing whole values catches a net listed twice, which the set would hide. The set
    // comparison ties the two parts together: a selection touching N1 and N2 is refused when only
    // N1 is explained.
    if (*fresh != stored || collect_net_occurrence_set(stored.nets) != targets) {
      return refusal(kReviewSelectionDisagrees);
    }
  }

  // Runs last because the notes are derived from the stored explanations and selection, which by
  // now are known to match the view.
  if (derive_admission_notes(document.explanations, document.selection) != document.observations) {
    return refusal(kReviewObservationsDisagree);
  }
  return {};
}

std::expected<CheckedNamingReview, RefactorError> prove_naming_review(NamingReviewDocument document,
                                                                      design::ValidatedCompiledView view) {
  if (auto checked = check_naming_review(document, view); !checked) return platform::forward_error(checked);
  return CheckedNamingReview{std::move(view), std::move(document.explanations), std::move(document.selection)};
}

std::expected<CheckedNamingReview, RefactorError> read_naming_review(const std::filesystem::path& path,
                                                                     const design::ContractLimits& limits) {
  auto bytes = read_strict_json_file(path, limits);
  if (!bytes) return platform::forward_error(bytes);
  auto document = parse_naming_review(*bytes);
  if (!document) return platform::forward_error(document);
  // The document must own its strings, since the text it was parsed from is emptied here while the
  // document is still in use.
  bytes->clear();
  auto view_path = resolve_companion_path(path, document->compiled_view_file);
  if (!view_path) return platform::forward_error(view_path);
  auto view_bytes = read_strict_json_file(*view_path, limits);
  if (!view_bytes) return platform::forward_error(view_bytes);
  auto view = design::parse_compiled_view_c0_json(*view_bytes, limits);
  if (!view) return refusal(view.error().message());
  return prove_naming_review(std::move(*document), std::move(*view));
}

}  // namespace norvex::refactor
