/*
 * Runs the view's own queries to produce a consistent set of view, review and proposal documents
 * for tests. Generation serializes the view, explains each net, optionally selects a source
 * object, and derives the observations last, since they depend on both results. The decision
 * makers then turn the explanations into renames, and the writer puts everything into one folder
 * under names the documents use to refer to each other.
 */
#include "refactor/input/review_test_support.hpp"

#include <set>
#include <utility>

#include "core/testing_temp_dir.hpp"
#include "design/internal/compiled_view/queries/source_selection.hpp"
#include "design/internal/compiled_view/view_document/compiled_view_c0_writer.hpp"
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"
#include "refactor/input/admission_notes.hpp"
#include "review_documents/compact_texts.hpp"

namespace norvex::refactor::testing {

namespace cv = design::internal::compiled_view;
namespace jo = design::internal::json_output;
namespace rd = review_documents;
namespace rdt = review_documents::testing;

// The view file name is only written into the document; nothing is opened, so a test can name a
// file that does not exist.
std::string GeneratedReview::review_text(std::string_view view_file, rdt::RecordLayout layout) const {
  return rdt::node_text(rdt::naming_review_node(view_file, selection, explanations, observations), layout);
}

// Nets are explained in the given order and repeats are kept. The first failing query ends the
// call, and whatever was collected up to then is dropped.
std::expected<GeneratedReview, RefactorError> generate_review(const design::internal::compilation::ValidatedCompiledView& view,
                                                              std::span<const jo::NetOccurrence> nets,
                                                              const std::optional<SelectionChoice>& selection) {
  GeneratedReview out;
  auto buffer = jo::JsonByteVec::growable();
  design::internal::compilation::write_compiled_view_c0(buffer, view.view);
  out.view_text = buffer.take();
  cv::QueryIndexes indexes(view);
  for (const jo::NetOccurrence& net : nets) {
    auto explained = cv::explain_net(view, indexes, net);
    if (!explained) return std::unexpected(RefactorError::upstream(explained.error()));
    out.explanations.push_back(std::move(*explained));
  }
  if (selection) {
    // The budget is made anew for each call and takes its bound from the view's own endpoint
    // limit.
    design::internal::compilation::DerivedRelationshipBudget budget{0, view.limits.max_endpoints};
    auto selected = cv::select_source(view, indexes, selection->key, selection->instance_path, selection->page_ref, budget);
    if (!selected) return std::unexpected(RefactorError::upstream(selected.error()));
    out.selection = std::move(*selected);
  }
  // Must stay after the moves above: it reads the explanations and the selection from out, and an
  // absent selection is passed on as an empty optional.
  out.observations = derive_admission_notes(out.explanations, out.selection);
  return out;
}

std::string proposal_text(std::string_view review_file, const std::vector<rd::NetDecision>& net_decisions,
                          const std::vector<rd::FieldDecision>& field_decisions) {
  return rdt::node_text(rdt::rename_proposal_node(review_file, net_decisions, field_decisions), rdt::RecordLayout::Declared);
}

ReviewFiles write_review_files(const std::filesystem::path& folder, const GeneratedReview& review,
                               const std::vector<rd::NetDecision>& net_decisions,
                               const std::vector<rd::FieldDecision>& field_decisions) {
  // These names must match the texts passed below: the review names view.json and the proposal
  // names review.json, both relative to this folder. Renaming a file here alone would break the
  // chain.
  ReviewFiles files{folder / "view.json", folder / "review.json", folder / "proposal.json"};
  norvex::testing::write_test_file(files.view, review.view_text);
  norvex::testing::write_test_file(files.review, review.review_text("view.json"));
  norvex::testing::write_test_file(files.proposal, proposal_text("review.json", net_decisions, field_decisions));
  return files;
}

// Gives one decision per explanation in the same order, so a net explained twice gets two. With
// suffix _A, VCC becomes VCC_A.
std::vector<rd::NetDecision> rename_every_net(const GeneratedReview& review, std::string_view suffix) {
  std::vector<rd::NetDecision> out;
  for (const cv::NetExplanation& e : review.explanations) {
    std::optional<std::string> name;
    if (e.primary_name) name = *e.primary_name + std::string(suffix);
    out.push_back(rd::NetDecision{e.target, std::move(name)});
  }
  return out;
}

std::vector<rd::FieldDecision> rename_every_field(const GeneratedReview& review, std::string_view suffix) {
  std::vector<rd::FieldDecision> out;
  std::set<std::string> seen;
  for (const cv::NetExplanation& e : review.explanations) {
    for (const cv::FieldExplanation& f : e.fields) {
      // A field can be explained under several nets. Its key text identifies it, and only the
      // first occurrence yields a decision, so the new value comes from that occurrence's raw
      // value.
      if (!seen.insert(rd::field_key_text(f.key)).second) continue;
      out.push_back(rd::FieldDecision{f.key, rd::FieldDecisionAction::Rename, f.raw_value + std::string(suffix)});
    }
  }
  return out;
}

}  // namespace norvex::refactor::testing
