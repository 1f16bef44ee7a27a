/*
 * Turns the net and field decisions of a proposal into one edit request, or returns the first
 * refusal met. Net decisions go first, because a field rename is then held against the set of nets
 * already decided. The view kept in the proposal is the baseline and the freshly prepared design
 * is the present state; both are queried with the definition id selected from the fresh view.
 * Field decisions pass through reviewed rows by key and then through authored places, so two rows
 * that reach one place give a single edit.
 */
#include "refactor/executor/design_decisions.hpp"

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "design/prepared.hpp"
#include "design/views.hpp"
#include "platform/forward_error.hpp"
#include "refactor/executor/execution_selector.hpp"
#include "refactor/executor/review_consistency.hpp"
#include "refactor/source/path_rules.hpp"
#include "review_documents/compact_texts.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;
using review_documents::FieldDecisionAction;

namespace {


// An authored field as a decision reaches it: its canonical document and its four identity texts.
using AuthoredPlace = std::tuple<fs::path, std::string, std::string, std::string, std::string>;
// What the first decision to reach an authored place settled there, with no new value for a
// retain. Later decisions for that place must agree on both members.
struct Accepted {
  std::string expected_old;
  std::optional<std::string> new_value;
};

// Recorded project paths are made canonical once each.
class CanonicalProjects {
 public:
  // The cache is keyed by the spelling as recorded, so two spellings of one path take an entry
  // each. A path that fails is not stored, and its error goes to the caller.
  std::expected<fs::path, RefactorError> operator()(std::string_view recorded) {
    if (const auto found = known_.find(recorded); found != known_.end()) return found->second;
    auto path = canonicalize_recorded_path(recorded);
    if (!path) return platform::forward_error(path);
    return known_.emplace(std::string(recorded), std::move(*path)).first->second;
  }

 private:
  std::map<std::string, fs::path, std::less<>> known_;
};

}  // namespace

// The result has two layers: the outer one tells refusal from acceptance, the inner one retain
// from rename. With a reviewed value of CLK, a rename to CLK_R gives CLK_R, while a rename to CLK
// or to an empty text is refused.
std::expected<std::optional<std::string>, RefactorError> check_field_decision(FieldDecisionAction action,
                                                                              const std::optional<std::string>& new_value,
                                                                              std::string_view reviewed_value) {
  switch (action) {
    case FieldDecisionAction::Undecided: return refusal(kFieldUndecided);
    case FieldDecisionAction::Retain:
      if (new_value) return refusal(kRetainWithValue);
      return std::optional<std::string>();
    case FieldDecisionAction::Rename:
      if (!new_value || new_value->empty() || *new_value == reviewed_value) return refusal(kRenameNeedsValue);
      return new_value;
  }
  // Reached when the action matches none of the cases above, such as a number cast to the enum; it
  // counts as undecided.
  return refusal(kFieldUndecided);
}

NetOccurrenceSet collect_reviewed_targets(std::span<const design::NetExplanation> explanations,
                                          std::span<const design::FieldExplanation* const> distinct_fields) {
  NetOccurrenceSet targets;
  for (const design::NetExplanation& explanation : explanations) {
    for (const design::ChildNetSummary& net : explanation.design_nets) targets.insert(net.target);
  }
  // A renamed field needs a decision for each net it impacts, so those nets must be open to
  // decisions even where no explanation summarises them.
  for (const design::FieldExplanation* field : distinct_fields) {
    for (const design::FieldImpact& impact : field->impacts) targets.insert(impact.target);
  }
  return targets;
}

std::expected<std::string, RefactorError> check_decided_net_unchanged(const DecidedNetSide& reviewed,
                                                                      const DecidedNetSide& fresh,
                                                                      const design::NetOccurrence& target) {
  auto was = design::explain_net(reviewed.view, reviewed.indexes, target);
  if (!was) return std::unexpected(RefactorError::upstream(was.error()));
  auto now = design::explain_net(fresh.view, fresh.indexes, target);
  if (!now) return std::unexpected(RefactorError::upstream(now.error()));
  // Completeness is read from the first reviewed summary, so the empty test must precede front().
  // Standing before the comparisons, it reports a gap present on both sides as incomplete naming.
  if (was->design_nets.empty() || !was->design_nets.front().naming_complete) return refusal(kIncompleteNaming);
  // Two absent names compare equal and go on to the nameless refusal below; a name on one side
  // only counts as a change.
  if (was->primary_name != now->primary_name) return refusal(kNetChangedSinceReview);
  auto nets = child_net_summaries_unchanged(was->design_nets, now->design_nets);
  if (!nets) return platform::forward_error(nets);
  if (!*nets) return refusal(kNetChangedSinceReview);
  auto fields = field_explanations_unchanged(was->fields, now->fields);
  if (!fields) return platform::forward_error(fields);
  if (!*fields) return refusal(kNetChangedSinceReview);
  // Equal names and fields do not prove that the same pins are joined, so the terminals of both
  // structural graphs are compared as well.
  auto was_terminals = design::collect_instantiated_net_terminals(reviewed.view.structural_graph, reviewed.definition_id, target.net_ref);
  if (!was_terminals) return std::unexpected(RefactorError::upstream(was_terminals.error()));
  auto now_terminals = design::collect_instantiated_net_terminals(fresh.view.structural_graph, fresh.definition_id, target.net_ref);
  if (!now_terminals) return std::unexpected(RefactorError::upstream(now_terminals.error()));
  if (*was_terminals != *now_terminals) return refusal(kNetChangedSinceReview);
  if (!was->primary_name) return refusal(kNamelessPartition);
  return std::move(*was->primary_name);
}

// The project path is compared as it stands with canonical paths, so it must arrive in that form;
// another spelling of the same project would be refused as a different one.
std::expected<ProjectEditRequest, RefactorError> check_design_decisions(const fs::path& project_path,
                                                                        const CheckedRenameProposal& proposal,
                                                                        const design::PreparedDesign& prepared) {
  const design::ValidatedCompiledView& reviewed = proposal.review.view;
  const design::ValidatedCompiledView& fresh = prepared.compiled_view;
  const auto distinct = collect_distinct_field_keys(proposal.review.explanations);
  const NetOccurrenceSet reviewed_targets = collect_reviewed_targets(proposal.review.explanations, distinct);
  auto design = select_standalone_design(fresh.view);
  if (!design) return platform::forward_error(design);

  ProjectEditRequest request{project_path, {}, {}};
  NetOccurrenceSet decided_targets;
  // One set of query indexes per view, kept across the decisions.
  design::QueryIndexes reviewed_indexes(reviewed);
  design::QueryIndexes fresh_indexes(fresh);
  for (const review_documents::NetDecision& decision : proposal.net_decisions) {
    // Later steps identify a net by net_ref alone, which would lose a nonempty instance path.
    if (!decision.target.instance_path.empty()) return refusal(kNestedOccurrence);
    // The insert runs only for a reviewed target and both records it and detects a repeat, so a
    // second decision for one net is refused here.
    if (!reviewed_targets.contains(decision.target) || !decided_targets.insert(decision.target).second) {
      return refusal(kNetDecisionOutside);
    }
    if (!decision.new_name) return refusal(kNetUndecided);
    if (decision.new_name->empty()) return refusal(kEmptyNetName);
    auto reviewed_name = check_decided_net_unchanged({reviewed, reviewed_indexes, design->id},
                                                     {fresh, fresh_indexes, design->id}, decision.target);
    if (!reviewed_name) return platform::forward_error(reviewed_name);
    request.net_decisions.push_back({decision.target.net_ref, std::move(*reviewed_name), *decision.new_name});
  }
  // These are views of ids held in the request, so the set is filled once that vector is complete;
  // growing it afterwards could leave them dangling.
  std::set<std::string_view, std::less<>> decided_keys;
  for (const NetNameDecision& decision : request.net_decisions) decided_keys.insert(decision.net_id);

  // The reviewed rows by key, so each decision finds its row in one look-up.
  std::map<std::string, const design::FieldExplanation*> rows;
  for (const design::FieldExplanation* field : distinct) rows.emplace(review_documents::field_key_text(field->key), field);
  std::set<std::string> seen;
  std::map<AuthoredPlace, Accepted> accepted;
  std::map<fs::path, std::vector<FieldEdit>, PathComponentLess> edits;
  CanonicalProjects canonical;
  for (const review_documents::FieldDecision& decision : proposal.field_decisions) {
    const std::string key = review_documents::field_key_text(decision.key);
    const auto row = rows.find(key);
    if (row == rows.end()) return refusal(kNotReviewedContributor);
    const design::FieldExplanation& reviewed_field = *row->second;
    if (!seen.insert(key).second) return refusal(kDuplicateFieldDecision);
    auto new_value = check_field_decision(decision.action, decision.new_value, reviewed_field.raw_value);
    if (!new_value) return platform::forward_error(new_value);
    // This asks the inner optional, the outer result having been tested above: true for a rename,
    // false for a retain.
    const bool rename = new_value->has_value();
    auto project = canonical(reviewed_field.project_path);
    if (!project) return platform::forward_error(project);
    if (*project != project_path) return refusal(kOtherProject);
    // Retained fields also have their impacts checked for nesting and project; only the demand for
    // a net decision is limited to renames.
    for (const design::FieldImpact& impact : reviewed_field.impacts) {
      if (!impact.target.instance_path.empty()) return refusal(kNestedOccurrence);
      auto impact_project = canonical(impact.project_path);
      if (!impact_project) return platform::forward_error(impact_project);
      if (*impact_project != project_path) return refusal(kSharedImpacts);
      if (rename && !decided_keys.contains(impact.target.net_ref)) return refusal(kImpactWithoutDecision);
    }
    // A retain that is no execution candidate needs no selector, and it already counts as decided
    // through the seen set. A retained candidate goes on, so that it can conflict with a rename of
    // the same place.
    if (!rename && !execution_candidate(reviewed_field.key)) continue;
    auto selector = admit_execution_selector(prepared.source_trace.carrier_fields, reviewed_field);
    if (!selector) return platform::forward_error(selector);
    const AuthoredPlace place{selector->document_path, selector->source_kind, selector->source_uid, selector->owner_uid,
                              selector->property};
    // If one field holding CLK is reviewed under two document spellings, CLK_R for both gives one
    // edit, while CLK_R and CLK_OTHER conflict.
    if (const auto found = accepted.find(place); found != accepted.end()) {
      if (found->second.expected_old != reviewed_field.raw_value || found->second.new_value != *new_value) {
        return refusal(kConflictingDecisions);
      }
      continue;
    }
    accepted.emplace(place, Accepted{reviewed_field.raw_value, *new_value});
    if (rename) {
      // A document gets its list only when a rename reaches this line, which lets an empty map
      // stand for no rename at all.
      edits[selector->document_path].push_back({selector->source_kind, selector->source_uid, selector->owner_uid,
                                                selector->property, reviewed_field.raw_value, **new_value});
    }
  }
  // Every seen key came from a reviewed row and was counted once, so equal sizes mean full
  // coverage; two reviewed fields with one decision give 1 against 2 and are refused.
  if (seen.size() != distinct.size()) return refusal(kUndecidedField);
  if (request.net_decisions.empty() || edits.empty()) return refusal(kNoRename);
  // Grouping by document gives each selector path one batch, in the order of the map's path
  // comparison.
  for (auto& [document, list] : edits) request.batches.push_back({document, std::move(list)});
  return request;
}

}  // namespace norvex::refactor
