/*
 * Turns a rename proposal for a System into edit requests, one per board project, and passes them
 * to the edit planner. plan_system_proposal first ties the proposal to the admitted System, then
 * compares its review with the current compiled view, then takes the net decisions and after them
 * the field decisions. A ProposalRun carries the shared state: the net pass fills decided_targets
 * and requests, and the field pass reads both, so the two passes cannot be swapped. The first
 * refusal or upstream error ends the run, so a partly filled request map does not reach the
 * planner.
 */
#include "refactor/system/system_proposal.hpp"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "design/budgets.hpp"
#include "design/views.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/accessors.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/executor/design_decisions.hpp"
#include "refactor/executor/design_proposal.hpp"
#include "refactor/executor/execution_selector.hpp"
#include "refactor/executor/review_consistency.hpp"
#include "refactor/input/rename_proposal.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/system/reviewed_system_links.hpp"
#include "review_documents/compact_texts.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::refactor::system {

namespace fs = std::filesystem;
namespace rd = review_documents;
using design::ValidatedCompiledView;

namespace {

// The reviewed links of two explanations are the same set once both are normalised.
std::expected<bool, RefactorError> same_system_links(std::span<const design::LinkExplanation> current,
                                                     std::span<const design::LinkExplanation> reviewed) {
  // A list that cannot be normalised comes back as an error, not as false, so the caller does not
  // mistake it for a changed relationship.
  auto now = build_reviewed_system_link_map(current);
  if (!now) return platform::forward_error(now);
  auto was = build_reviewed_system_link_map(reviewed);
  if (!was) return platform::forward_error(was);
  return *now == *was;
}

// The review still describes the current System: every reviewed net explains as it did.
std::expected<void, RefactorError> check_system_review_unchanged(const CheckedRenameProposal& proposal,
                                                                 const ValidatedCompiledView& current,
                                                                 design::QueryIndexes& indexes) {
  // The name, the links, the child nets and the fields are compared in turn. Once same is false
  // the later comparisons are skipped and the net is refused.
  for (const design::NetExplanation& reviewed : proposal.review.explanations) {
    auto now = design::explain_net(current, indexes, reviewed.target);
    if (!now) return std::unexpected(RefactorError::upstream(now.error()));
    bool same = now->primary_name == reviewed.primary_name;
    if (same) {
      auto links = same_system_links(now->system_links, reviewed.system_links);
      if (!links) return platform::forward_error(links);
      same = *links;
    }
    if (same) {
      auto nets = child_net_summaries_unchanged(now->design_nets, reviewed.design_nets);
      if (!nets) return platform::forward_error(nets);
      same = *nets;
    }
    if (same) {
      auto fields = field_explanations_unchanged(now->fields, reviewed.fields);
      if (!fields) return platform::forward_error(fields);
      same = *fields;
    }
    if (!same) return refusal(kRelationshipsChanged);
  }
  return {};
}

// Null when the definition has no source and also when its source is of another kind, such as a
// SystemSource. The pointer leads into the definition passed in and must not outlive it.
const design::DesignSource* design_source(const design::CompiledDefinition& definition) {
  return definition.source ? std::get_if<design::DesignSource>(&*definition.source) : nullptr;
}

// One board project's request while it is built: its net decisions by net key and its field
// edits by document and identity, so each decision and edit is one look-up.
struct RequestUnderConstruction {
  ProjectEditRequest request;
  // Holds positions in request.net_decisions, not pointers, because push_back may move the
  // elements.
  std::map<std::string, std::size_t, std::less<>> decision_of;
  // Empty until the project's first renamed field, then built on request above, which must not be
  // moved away while this is engaged.
  std::optional<RequestFieldEdits> fields;
};
using RequestMap = std::map<fs::path, RequestUnderConstruction, PathComponentLess>;

// The views and contexts are held by reference, so the objects behind them must outlive the run.
// Each index set belongs to the view with the same prefix, and the two must be passed on in
// matching pairs.
struct ProposalRun {
  const AdmittedSystem& admitted;
  const multiboard::project::PreparedSystem& prepared;
  const CheckedRenameProposal& proposal;
  const ValidatedCompiledView& reviewed;
  const ValidatedCompiledView& current;
  design::QueryIndexes reviewed_indexes;
  design::QueryIndexes current_indexes;
  NetOccurrenceSet reviewed_targets;
  // Grows with each net decision. The field pass takes it as the complete set, so it may be read
  // only after the last net decision has been accepted.
  NetOccurrenceSet decided_targets;
  RequestMap requests;
};

// Checks one net decision and files it under its board project. The target and the new name are
// tested first, then the definition and project in both views, then the net itself; the request is
// touched only when all of these hold.
std::expected<void, RefactorError> accept_net_decision(ProposalRun& run, const rd::NetDecision& decision) {
  // The order of the two tests matters: an unreviewed target is refused before it can enter
  // decided_targets. A failed insert means the same occurrence was decided twice, which gets the
  // same refusal.
  if (!run.reviewed_targets.contains(decision.target) || !run.decided_targets.insert(decision.target).second) {
    return refusal(kNetDecisionOutside);
  }
  if (!decision.new_name || decision.new_name->empty()) return refusal(kNetDecisionUndecidedOrEmpty);
  const auto& path = decision.target.instance_path;
  // The same instance path is resolved in both views, so the definition as reviewed can be set
  // against the one found now.
  auto was_definition = select_proposal_definition(run.reviewed.view, path);
  if (!was_definition) return platform::forward_error(was_definition);
  auto now_definition = select_proposal_definition(run.current.view, path);
  if (!now_definition) return platform::forward_error(now_definition);
  const design::DesignSource* was_source = design_source(*was_definition);
  const design::DesignSource* now_source = design_source(*now_definition);
  // An empty instance path, for example, selects the root, whose source is a SystemSource, so
  // design_source gives null and the decision is refused.
  if (was_source == nullptr || now_source == nullptr) return refusal(kNetDecisionOnSystemName);
  auto project = canonicalize_recorded_path(was_source->project_path);
  if (!project) return platform::forward_error(project);
  if (!run.admitted.child_projects.contains(*project)) return refusal(kDesignSourceChanged);
  // Both recorded paths are made canonical before they are compared, so two spellings of one path
  // do not count as a change.
  auto now_project = canonicalize_recorded_path(now_source->project_path);
  if (!now_project) return platform::forward_error(now_project);
  if (*now_project != *project || !(was_source->compile_context == now_source->compile_context)) {
    return refusal(kDesignSourceChanged);
  }
  // Each side is looked up with its own view, indexes and definition id. The result is the net's
  // reviewed name, which becomes the decision's current_name.
  auto reviewed_name = check_decided_net_unchanged({run.reviewed, run.reviewed_indexes, was_definition->id},
                                                   {run.current, run.current_indexes, now_definition->id}, decision.target);
  if (!reviewed_name) return platform::forward_error(reviewed_name);

  // An entry is created only here, after the checks above. The field pass relies on this: a
  // project found in requests has at least one accepted net decision.
  RequestUnderConstruction& entry = run.requests[*project];
  entry.request.project_path = *project;
  const std::string& net_key = decision.target.net_ref;
  if (const auto earlier = entry.decision_of.find(net_key); earlier != entry.decision_of.end()) {
    // Another module's occurrence of the same board net: the one edit of the board changes both,
    // so both decisions must say the same.
    const NetNameDecision& kept = entry.request.net_decisions[earlier->second];
    if (kept.current_name != *reviewed_name || kept.decided_name != *decision.new_name) {
      return refusal(kConflictingRepeatedDecisions);
    }
    return {};
  }
  // The size is read before push_back, so it is the position the new decision will take: 0 for the
  // project's first net, 1 for the second.
  entry.decision_of.emplace(net_key, entry.request.net_decisions.size());
  entry.request.net_decisions.push_back({net_key, std::move(*reviewed_name), *decision.new_name});
  return {};
}

// The fields of the current view's definitions, indexed once per definition a decision names.
class CurrentFieldIndexes {
 public:
  // If an id occurs twice, try_emplace keeps the first definition. The stored pointers lead into
  // the view, which must outlive this object.
  explicit CurrentFieldIndexes(const design::CompiledViewC0& view) {
    for (const design::CompiledDefinition& definition : view.definitions) definitions_.try_emplace(definition.id, &definition);
  }
  const design::CompiledDefinition* definition(std::string_view id) const {
    const auto found = definitions_.find(id);
    return found == definitions_.end() ? nullptr : found->second;
  }
  // Builds the index on first use and returns the kept one afterwards. The pointer stays valid
  // while others are added, because std::map does not move its elements. A failed build is not
  // kept.
  std::expected<const FreshFieldIndex*, RefactorError> index(const design::CompiledDefinition& definition) {
    if (const auto found = indexes_.find(definition.id); found != indexes_.end()) return &found->second;
    auto built = FreshFieldIndex::build(definition);
    if (!built) return platform::forward_error(built);
    return &indexes_.emplace(definition.id, std::move(*built)).first->second;
  }

 private:
  std::map<std::string, const design::CompiledDefinition*, std::less<>> definitions_;
  std::map<std::string, FreshFieldIndex, std::less<>> indexes_;
};

// What the field decisions have established so far. No place may be in both retained and renamed,
// and accept_field_decision tests this from both sides, so the order of the decisions does not
// matter.
struct FieldDecisionState {
  std::map<std::string, const design::FieldExplanation*> rows;  // distinct reviewed fields by key text
  std::set<std::string> seen;
  std::set<SharedFieldKey> retained;
  SharedFieldEdits renamed;
  std::map<std::string, fs::path, std::less<>> canonical_projects;  // recorded text to canonical path
};

std::expected<fs::path, RefactorError> canonical_project(FieldDecisionState& state, std::string_view recorded) {
  if (const auto found = state.canonical_projects.find(recorded); found != state.canonical_projects.end()) return found->second;
  auto path = canonicalize_recorded_path(recorded);
  if (!path) return platform::forward_error(path);
  return state.canonical_projects.emplace(std::string(recorded), std::move(*path)).first->second;
}

// Checks one field decision against the review and the current view, then finds the place in a
// document that it concerns. A kept field only reserves that place; a renamed one adds an edit to
// its project's request.
std::expected<void, RefactorError> accept_field_decision(ProposalRun& run, CurrentFieldIndexes& current, FieldDecisionState& state,
                                                         const rd::FieldDecision& decision) {
  std::string key_text = rd::field_key_text(decision.key);
  const auto row_at = state.rows.find(key_text);
  if (row_at == state.rows.end()) return refusal(kNotReviewedContributor);
  const design::FieldExplanation& row = *row_at->second;
  // key_text is moved into seen and must not be read after this line.
  if (!state.seen.insert(std::move(key_text)).second) return refusal(kDuplicateFieldDecision);
  const design::CompiledDefinition* definition = current.definition(decision.key.definition_ref);
  if (definition == nullptr) return refusal(kFreshDefinitionUnavailable);
  auto index = current.index(*definition);
  if (!index) return platform::forward_error(index);
  auto matched = (*index)->match(row);
  if (!matched) return platform::forward_error(matched);
  // A new budget for each decision, so the endpoints counted for one field do not use up the limit
  // of the next.
  design::DerivedRelationshipBudget budget{0, run.current.limits.max_endpoints};
  // The impacts are asked for with the key matched in the current view, not with the reviewed key.
  auto impacts = design::explain_field(run.current, run.current_indexes, matched->key, budget);
  if (!impacts) return std::unexpected(RefactorError::upstream(impacts.error()));
  auto same = field_impacts_unchanged(*impacts, row.impacts);
  if (!same) return platform::forward_error(same);
  if (!*same) return refusal(kImpactsChanged);
  auto new_value = check_field_decision(decision.action, decision.new_value, row.raw_value);
  if (!new_value) return platform::forward_error(new_value);
  // The outer expected tells whether the decision is acceptable; the inner optional holds a value
  // only for a rename.
  const bool rename = new_value->has_value();
  // A kept field that is no execution candidate ends here, with its impacts already checked. A
  // kept candidate goes on, because its place is needed to detect a rename of the same place.
  if (!rename && !execution_candidate(row.key)) return {};

  auto child = multiboard::system::find_prepared_definition(run.prepared, decision.key.definition_ref);
  if (!child) return std::unexpected(RefactorError::upstream(child.error()));
  // The project is found twice, from the reviewed row and from the current prepared definition,
  // and both must lead to the same path.
  auto project = canonical_project(state, row.project_path);
  if (!project) return platform::forward_error(project);
  auto child_path = multiboard::system::prepared_definition_path(run.prepared, decision.key.definition_ref);
  if (!child_path) return std::unexpected(RefactorError::upstream(child_path.error()));
  auto child_project = platform::canonical_path(**child_path);
  if (!child_project) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(**child_path, child_project.error())));
  if (*project != *child_project) return refusal(kFieldProjectMismatch);
  auto selector = admit_execution_selector((*child)->source_trace.carrier_fields, row);
  if (!selector) return platform::forward_error(selector);
  // For a kept field the new value is an empty string. That edit serves only to form the key below
  // and is never added to a request.
  FieldEdit edit{selector->source_kind, selector->source_uid, selector->owner_uid, selector->property, row.raw_value,
                 rename ? **new_value : std::string()};
  SharedFieldKey place = shared_field_key(selector->document_path, edit);
  if (!rename) {
    if (state.renamed.contains(place)) return refusal(kConflictingSharedDecisions);
    state.retained.insert(std::move(place));
    return {};
  }
  // A label seen at Power1 and Power2 would change the net at both, so a rename with a decision
  // for Power1 alone is refused.
  for (const design::FieldImpact& impact : row.impacts) {
    if (!run.decided_targets.contains(impact.target)) return refusal(kRepeatedImpactUndecided);
  }
  if (state.retained.contains(place)) return refusal(kConflictingSharedDecisions);
  // This must come before the edit is moved into the request at the end.
  if (auto recorded = record_shared_field_edit(state.renamed, selector->document_path, edit); !recorded) {
    return platform::forward_error(recorded);
  }
  // Uses find, not operator[], which would create a request without any net decision.
  const auto request = run.requests.find(*project);
  if (request == run.requests.end()) return refusal(kRenameWithoutNetDecision);
  RequestUnderConstruction& entry = request->second;
  if (!entry.fields) entry.fields.emplace(entry.request);
  return entry.fields->add(selector->document_path, std::move(edit));
}

}  // namespace

std::expected<SystemEditPlan, RefactorError> plan_system_proposal(std::string_view project_path, std::string_view proposal_path) {
  auto proposal = read_rename_proposal(fs::path(proposal_path), design::ContractLimits{});
  if (!proposal) return platform::forward_error(proposal);
  auto admitted = admit_system_project(fs::path(project_path));
  if (!admitted) return platform::forward_error(admitted);
  auto prepared = prepare_system_refactor_context(*admitted);
  if (!prepared) return platform::forward_error(prepared);
  const ValidatedCompiledView& reviewed = proposal->review.view;
  // The empty instance path selects the root definition of the reviewed view.
  auto root = select_proposal_definition(reviewed.view, {});
  if (!root) return platform::forward_error(root);
  const auto* system_source = root->source ? std::get_if<design::SystemSource>(&*root->source) : nullptr;
  if (system_source == nullptr) return refusal(kProposalNotSystem);
  auto recorded = canonicalize_recorded_path(system_source->project_path);
  if (!recorded) return platform::forward_error(recorded);
  if (*recorded != admitted->project_path) return refusal(kRelocatedProposal);

  ProposalRun run{*admitted,
                  *prepared,
                  *proposal,
                  reviewed,
                  prepared->compiled_view,
                  design::QueryIndexes(reviewed),
                  design::QueryIndexes(prepared->compiled_view),
                  {},
                  {},
                  {}};
  if (auto same = check_system_review_unchanged(*proposal, run.current, run.current_indexes); !same) {
    return platform::forward_error(same);
  }
  const std::vector<const design::FieldExplanation*> distinct = collect_distinct_field_keys(proposal->review.explanations);
  // Must be filled before the loop below, since accept_net_decision refuses each target that is
  // not in this set.
  run.reviewed_targets = collect_reviewed_targets(proposal->review.explanations, distinct);
  for (const rd::NetDecision& decision : proposal->net_decisions) {
    if (auto accepted = accept_net_decision(run, decision); !accepted) return platform::forward_error(accepted);
  }
  FieldDecisionState fields;
  for (const design::FieldExplanation* row : distinct) fields.rows.emplace(rd::field_key_text(row->key), row);
  CurrentFieldIndexes current(run.current.view);
  for (const rd::FieldDecision& decision : proposal->field_decisions) {
    if (auto accepted = accept_field_decision(run, current, fields, decision); !accepted) return platform::forward_error(accepted);
  }
  // seen holds only reviewed keys, each once, so equal sizes mean that every distinct field was
  // decided. With two fields and one decision, 1 differs from 2 and the proposal is refused.
  if (fields.seen.size() != distinct.size()) return refusal(kUndecidedField);
  std::vector<ProjectEditRequest> requests;
  bool any_batch = false;
  for (auto& [path, entry] : run.requests) {
    // The field edits work on entry.request, so they are released before the request is read and
    // moved out.
    entry.fields.reset();
    any_batch = any_batch || !entry.request.batches.empty();
    requests.push_back(std::move(entry.request));
  }
  // One batch in any project is enough; a project without one still goes to the planner with its
  // net decisions. Net decisions alone, with no batch anywhere, are refused.
  if (!any_batch) return refusal(kNoRename);
  return plan_system_edits(*admitted, *prepared, std::move(requests));
}

}  // namespace norvex::refactor::system
