/*
 * Turns edit requests for the boards of a System into one SystemEditPlan, or into the first
 * refusal met. The requests are reduced to one record per document and field, the records are
 * checked against the prepared System's compiled view, and each child holding an edited document
 * then receives them in its own request. plan_system_edits runs these steps in that order:
 * admission leaves the requests without batches, distribution fills them, and from there on an
 * empty batch list means a child without edits. The remaining steps compile, plan or baseline the
 * children and gather the results by absolute path.
 */
#include "refactor/system/system_edit_plan.hpp"

#include <set>
#include <unordered_set>

#include "design/views.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/accessors.hpp"
#include "multiboard/system/preparation.hpp"
#include "multiboard/system/system_errors.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/executor/execution_selector.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/validation/canonical_net_decisions.hpp"

namespace norvex::refactor::system {

namespace fs = std::filesystem;
namespace mb = multiboard;

namespace {

// Documents are compared as strings in the lookups here, so storing and finding must both go
// through this function, or one document spelt with other separators would be missed.
std::string document_key(const fs::path& document) { return forward_slashes(document.string()); }

// Each document to the children whose local files hold it, in child path order: one lookup
// per edit instead of a walk over every child's files.
std::map<std::string, std::vector<const fs::path*>> local_users_by_document(const AdmittedSystem& system) {
  // The pointers refer to the keys of system.child_projects, so the result must not outlive the
  // System it was built from.
  std::map<std::string, std::vector<const fs::path*>> out;
  for (const auto& [path, child] : system.child_projects) {
    for (const auto& [relative, bytes] : child.local_files) {
      auto& users = out[document_key(child.project_folder / relative)];
      // A child's files are visited in one run, so if the child is already listed for this
      // document it is the last entry; looking at the back is enough to keep users unique.
      if (users.empty() || users.back() != &path) users.push_back(&path);
    }
  }
  return out;
}

// A child with net decisions and no edit: the decisions keep every net as it is.
std::expected<void, RefactorError> check_unedited_child(const design::PreparedDesign& compiled,
                                                        const ProjectEditRequest& request) {
  const auto rows = compiled_net_rows(compiled);
  auto predicted = validate_canonical_net_decisions(rows, request.net_decisions);
  if (!predicted) return platform::forward_error(predicted);
  // The partitions predicted from the decisions must equal the present ones. Deciding SENSE as
  // SENSE passes; deciding it as SENSE_2 changes the map and is refused, because no edit would
  // bring that name about.
  if (*predicted != collect_net_partitions(rows)) return refusal(kChangedNetWithoutEdit);
  return {};
}

}  // namespace

// Fills children and edits as it goes, so after a refusal they hold part of the requests and must
// be dropped. Both should start empty, since duplicates are judged against what they already
// contain.
std::expected<void, RefactorError> admit_system_edit_requests(const AdmittedSystem& system,
                                                             std::span<const ProjectEditRequest> requests,
                                                             RequestedChildren& children, SharedFieldEdits& edits) {
  for (const ProjectEditRequest& request : requests) {
    // The children are keyed by canonical path, so Boards/./Power.PrjPcb and Boards/Power.PrjPcb
    // find the same child, and the second of them is refused as a duplicate.
    auto canonical = platform::canonical_path(request.project_path);
    if (!canonical) return std::unexpected(RefactorError::from_io_error(canonical.error()));
    const auto child = system.child_projects.find(*canonical);
    if (child == system.child_projects.end()) return refusal(kUndeclaredChild);
    if (children.contains(*canonical)) return refusal(kDuplicateChildRequest);
    std::set<fs::path, PathComponentLess> batches;
    for (const DocumentEditBatch& batch : request.batches) {
      // Batches are compared by resolved path, so "Shared.SchDoc" and "./Shared.SchDoc" in one
      // request count as the same document twice.
      auto relative = resolve_project_source_path(child->second.project_folder, batch.document_path.string());
      if (!relative) return platform::forward_error(relative);
      if (!batches.insert(*relative).second) return refusal(kDuplicateBatch);
      const fs::path document = child->second.project_folder / *relative;
      // The identity leaves out the old and new values: a second edit of the same field within a
      // batch is refused even when it says the same thing. The same edit coming from another child
      // is a different matter and goes to edits.record.
      std::set<std::tuple<std::string, std::string, std::string, std::string>> identities;
      for (const FieldEdit& edit : batch.edits) {
        if (!identities.emplace(edit.object_kind, edit.object_uid, edit.owner_uid, edit.field).second) {
          return refusal(kDuplicateSourceFieldEdit);
        }
        if (auto recorded = edits.record(document, edit); !recorded) return recorded;
      }
    }
    // Only the decisions are kept with the child. Its batches stay empty until
    // distribute_shared_field_edits hands out the collected edits.
    children.emplace(*canonical, ProjectEditRequest{*canonical, request.net_decisions, {}});
  }
  return {};
}

// Walks the fields of the compiled definitions and, for those an edit names, checks that the old
// value is current and that each net the field affects has been decided. It must run before
// distribution, while the edits are still one per document and field.
std::expected<void, RefactorError> check_shared_field_edits(const mb::project::PreparedSystem& prepared,
                                                           const RequestedChildren& children, const SharedFieldEdits& edits) {
  // These views and the pointers below refer to entries of edits, which stays unchanged during the
  // check.
  std::unordered_set<std::string_view> edited_uids;
  std::map<SharedFieldKey, const SharedFieldEdit*> by_field;
  for (const SharedFieldEdit& shared : edits.list()) {
    edited_uids.insert(shared.edit.object_uid);
    by_field.emplace(shared_field_key(shared.document, shared.edit), &shared);
  }
  // Each requested child's decided net keys, looked up per impact.
  std::map<fs::path, std::set<std::string, std::less<>>, PathComponentLess> decided;
  for (const auto& [path, request] : children) {
    // Creates the entry even for a request without decisions, which then counts as a requested
    // child with no net decided.
    auto& keys = decided[path];
    for (const NetNameDecision& decision : request.net_decisions) keys.insert(decision.net_id);
  }
  const auto& view = prepared.compiled_view;
  // One set of query indexes for every explanation, so each definition is indexed once.
  design::QueryIndexes indexes(view);
  for (const design::CompiledDefinition& definition : view.view.definitions) {
    const auto* source = definition.source ? std::get_if<design::DesignSource>(&*definition.source) : nullptr;
    if (source == nullptr) continue;
    const mb::project::PreparedChildDefinition* child = nullptr;
    for (const auto& candidate : prepared.children) {
      if (candidate.definition_identity == definition.id) {
        child = &candidate;
        break;
      }
    }
    // A definition with a design source but no prepared child cannot be traced back to its carrier
    // fields, so the check stops instead of passing it over.
    if (child == nullptr) {
      return std::unexpected(RefactorError::upstream(multiboard::system::SystemCommandError{
          {multiboard::system::SystemCommandError::Selection{std::string(mb::system::kPreparedDefinitionUnavailable)}}}));
    }
    for (const design::AuthoredField& field : source->schematic_graph.fields) {
      const auto* locator = std::get_if<design::PersistedUidLocator>(&field.source_key.locator);
      // A cheap filter before the costly explanation. A unique id alone does not settle the match,
      // as the document, kind, owner and property are compared only further down.
      if (locator == nullptr || !edited_uids.contains(locator->unique_id)) continue;
      design::FieldExplanation explanation{{definition.id, field.source_key, field.field}, source->project_path, field.raw_value, {}};
      // Each field starts with a full budget, so the fields explained earlier do not use up the
      // allowance of later ones.
      design::DerivedRelationshipBudget budget{0, view.limits.max_endpoints};
      auto impacts = design::explain_field(view, indexes, explanation.key, budget);
      // The explanation comes before the two filters below, so a failure here ends the check even
      // for a field that would then have been skipped.
      if (!impacts) return std::unexpected(RefactorError::upstream(impacts.error()));
      explanation.impacts = std::move(*impacts);
      // Fields outside the executable ones get neither the old value check nor the impact check
      // here. Their edits still go on to distribution, where every user of the document must have
      // been requested.
      if (!execution_candidate(explanation.key)) continue;
      auto selector = admit_execution_selector(child->design.source_trace.carrier_fields, explanation);
      if (!selector) return platform::forward_error(selector);
      const auto shared = by_field.find(
          {document_key(selector->document_path), selector->source_kind, selector->source_uid, selector->owner_uid, selector->property});
      if (shared == by_field.end()) continue;
      // The request's old value must be what the compiled view holds now: "OLD" for a label
      // reading SHARED_SIG is refused.
      if (shared->second->edit.old_value != field.raw_value) return refusal(kStaleSharedValue);
      // Impacts may lie in other projects than the one the field was found in. Renaming SHARED_SIG
      // on a sheet used by Power and Sensor needs a request for each, with the affected net among
      // its decisions; a request for Power alone is refused.
      for (const design::FieldImpact& impact : explanation.impacts) {
        auto project = canonicalize_recorded_path(impact.project_path);
        if (!project) return platform::forward_error(project);
        const auto keys = decided.find(*project);
        if (keys == decided.end() || !keys->second.contains(impact.target.net_ref)) return refusal(kUnacknowledgedImpact);
      }
    }
  }
  return {};
}

std::expected<void, RefactorError> distribute_shared_field_edits(const AdmittedSystem& system, const SharedFieldEdits& edits,
                                                                RequestedChildren& children) {
  const auto users = local_users_by_document(system);
  std::map<fs::path, RequestFieldEdits, PathComponentLess> requests;
  // One collector per requested child, kept across all edits, so that edits of the same child
  // build up in one request.
  for (auto& [path, request] : children) requests.emplace(path, RequestFieldEdits(request));
  for (const SharedFieldEdit& shared : edits.list()) {
    const auto found = users.find(document_key(shared.document));
    if (found == users.end()) continue;
    for (const fs::path* user : found->second) {
      const auto request = requests.find(*user);
      // The users come from the whole System, not from the requests. A child that holds the
      // document but was not asked for would see its source change without a plan, so it is
      // refused.
      if (request == requests.end()) return refusal(kUntouchedUser);
      if (auto added = request->second.add(shared.document, shared.edit); !added) return added;
    }
  }
  return {};
}

// Two lookups are needed because the sets are keyed differently: shared dependencies by the
// document's full path, local files by the path below the project folder. A document outside that
// folder has no such relative path and can match only as a dependency.
bool child_uses_edited_document(std::span<const SharedFieldEdit> edits, const AdmittedProject& project) {
  for (const SharedFieldEdit& shared : edits) {
    if (project.shared_dependencies.contains(shared.document)) return true;
    const auto relative = relative_below(project.project_folder, fs::path(document_key(shared.document)));
    if (relative && project.local_files.contains(*relative)) return true;
  }
  return false;
}

bool authored_facts_differ(const AuthoredFacts& a, const AuthoredFacts& b) { return !same_authored_facts(a, b); }

std::expected<SystemEditPlan, RefactorError> plan_system_edits(const AdmittedSystem& system,
                                                              const mb::project::PreparedSystem& prepared,
                                                              std::vector<ProjectEditRequest> requests) {
  RequestedChildren children;
  SharedFieldEdits edits;
  if (auto admitted = admit_system_edit_requests(system, requests, children, edits); !admitted) {
    return platform::forward_error(admitted);
  }
  // Requests may carry nothing but net decisions; without a single edit among them there is
  // nothing to plan.
  if (edits.list().empty()) return refusal(kNoSystemEdits);
  if (auto checked = check_shared_field_edits(prepared, children, edits); !checked) return platform::forward_error(checked);
  if (auto handed = distribute_shared_field_edits(system, edits, children); !handed) return platform::forward_error(handed);
  auto definitions = collect_child_project_definitions(prepared);
  if (!definitions) return platform::forward_error(definitions);

  SystemEditPlan plan;
  // A child asked for net decisions and no edit is checked on its admitted compile below where
  // one is made here anyway; the outcome is reported in its place, after the child plans.
  std::map<fs::path, std::expected<void, RefactorError>, PathComponentLess> unedited_checks;
  for (const auto& [path, child] : system.child_projects) {
    const design::PreparedDesign* compiled = nullptr;
    // Holds a compile made in this turn. It is declared beside the pointer because compiled may
    // point into it until the turn ends.
    std::optional<design::PreparedDesign> own;
    // A child already compiled while preparing the System is not compiled again unless a baseline
    // needs it.
    if (const auto found = definitions->find(path); found != definitions->end()) {
      compiled = &found->second->design;
    } else {
      auto fresh = compile_admitted_design(child);
      if (!fresh) return platform::forward_error(fresh);
      own.emplace(std::move(*fresh));
      compiled = &*own;
    }
    // An edited child must qualify for refactoring, while an untouched one is recorded so that its
    // staged copy can be compared later. Either refusal is tied to the child's path.
    if (child_uses_edited_document(edits.list(), child)) {
      if (auto qualified = qualify_compilation_for_refactor(*compiled); !qualified) {
        return std::unexpected(std::move(qualified.error()).about(path));
      }
    } else {
      // The baseline is taken from the child's admitted compile, as the staged child is compiled.
      if (!own) {
        auto fresh = compile_admitted_design(child);
        if (!fresh) return platform::forward_error(fresh);
        own.emplace(std::move(*fresh));
      }
      auto baseline = capture_untouched_child_baseline(*own);
      if (!baseline) return std::unexpected(std::move(baseline.error()).about(path));
      plan.untouched_baselines.emplace(path, std::move(*baseline));
    }
    // Checked here only when own exists, so it costs no further compile. The result is stored, not
    // returned, because a refusal from an edited child's plan must be reported ahead of it.
    // Distribution has already run, so empty batches do mean no edits.
    if (const auto asked = children.find(path); own && asked != children.end() && asked->second.batches.empty()) {
      unedited_checks.emplace(path, check_unedited_child(*own, asked->second));
    }
    // These are the present partitions of every child; for an edited child the loop below replaces
    // them with the predicted ones.
    plan.expected_partitions.insert_or_assign(path, collect_net_partitions(compiled_net_rows(*compiled)));
  }

  for (const auto& [path, request] : children) {
    if (request.batches.empty()) continue;
    auto child_plan = plan_design_edits(request);
    if (!child_plan) return platform::forward_error(child_plan);
    const fs::path& folder = child_plan->admitted_project.project_folder;
    plan.expected_partitions.insert_or_assign(child_plan->admitted_project.project_path, child_plan->predicted_partitions);
    for (const auto& [relative, bytes] : child_plan->edited_documents) {
      // Children sharing a document each predict its bytes. They are recorded under one absolute
      // path, so a shared sheet becomes a single entry and disagreement can be refused.
      if (auto recorded = record_source_bytes(plan.edited_documents, folder / relative, bytes); !recorded) {
        return platform::forward_error(recorded);
      }
    }
    for (const auto& [relative, facts] : child_plan->predicted_facts) {
      const fs::path document = folder / relative;
      const auto known = plan.predicted_facts.find(document);
      // Equal facts from a second child are stored again under the same path without effect; only
      // a difference is a conflict.
      if (known != plan.predicted_facts.end() && authored_facts_differ(known->second, facts)) {
        return refusal(kConflictingPredictions);
      }
      plan.predicted_facts.insert_or_assign(document, facts);
    }
    plan.child_edit_plans.push_back(std::move(*child_plan));
  }

  for (const auto& [path, request] : children) {
    if (!request.batches.empty()) continue;
    if (auto checked = unedited_checks.find(path); checked != unedited_checks.end()) {
      if (!checked->second) return platform::forward_error(checked->second);
      continue;
    }
    // Reached by a child that uses an edited document without having been handed an edit, and
    // whose prepared design served above, so no compile of its own was made. Its decisions are
    // checked on a fresh one.
    auto compiled = compile_admitted_design(system.child_projects.at(path));
    if (!compiled) return platform::forward_error(compiled);
    if (auto checked = check_unedited_child(*compiled, request); !checked) return platform::forward_error(checked);
  }

  auto membership = collect_system_membership(prepared, system.staging_root);
  if (!membership) return platform::forward_error(membership);
  // Comes after all the compiles and child plans, so a source that changed while they ran is
  // noticed before the plan is given out.
  if (auto unchanged = check_system_unchanged_since_preflight(system); !unchanged) return platform::forward_error(unchanged);
  plan.admitted_system = system;
  plan.expected_membership = std::move(*membership);
  // Counts records, not requests: one label on a sheet shared by two boards gives 1.
  plan.authored_edit_count = edits.list().size();
  for (const design::FindingLine& finding :
       mb::system::system_findings(prepared.project, prepared.net_graph).take()) {
    plan.system_findings.push_back(design::console_finding_line(finding));
  }
  return plan;
}

std::expected<SystemEditPlan, RefactorError> plan_system_field_map(const fs::path& project,
                                                                  std::vector<ProjectEditRequest> requests) {
  // Both results come from the same admission, so the prepared context and the admitted files
  // passed on describe the same System.
  auto admitted = admit_system_project(project);
  if (!admitted) return platform::forward_error(admitted);
  auto prepared = prepare_system_refactor_context(*admitted);
  if (!prepared) return platform::forward_error(prepared);
  return plan_system_edits(*admitted, *prepared, std::move(requests));
}

}  // namespace norvex::refactor::system
