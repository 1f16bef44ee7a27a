#include "refactor/executor/design_edit_plan.hpp"

#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/record_encoding.hpp"
#include "design/prepared.hpp"
#include "design/products.hpp"
#include "refactor/source_field_edits.hpp"
#include "platform/forward_error.hpp"
#include "platform/invariant.hpp"
#include "refactor/executor/compilation_qualification.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/source/preflight_recheck.hpp"
#include "refactor/validation/authored_field_readback.hpp"
#include "refactor/validation/canonical_net_decisions.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/typed_record/record_dispatch.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

namespace {

std::expected<sch::schdoc::SchDocument, RefactorError> parse_copy(const std::string& bytes) {
  auto parsed = sch::schdoc::parse_schdoc_bytes(bytes);
  if (!parsed) return std::unexpected(RefactorError::upstream(parsed.error()));
  return std::move(*parsed);
}

// One authored field's identity in a document: kind, uid, owner uid, property.
using FieldIdentity = std::tuple<std::string_view, std::string_view, std::string_view, std::string_view>;
struct Contributor {
  std::size_t count = 0;
  const AuthoredFieldFact* field = nullptr;
};

// Steps of the prediction for one document: the edits applied to a parsed copy, only their own
// property (and its UTF-8 twin) changed on their own objects, and a save and reopen that reads
// back the same facts. Gives the facts after the edits and the predicted bytes.
std::expected<std::pair<AuthoredFacts, std::string>, RefactorError> predict_document(const std::string& admitted,
                                                                                     const std::vector<FieldEdit>& edits) {
  auto document = parse_copy(admitted);
  if (!document) return platform::forward_error(document);
  auto before = collect_authored_facts(*document);
  if (!before) return platform::forward_error(before);
  if (auto applied = apply_schematic_object_edits(*document, edits); !applied) {
    return std::unexpected(RefactorError::upstream(applied.error()));
  }
  auto after = collect_authored_facts(*document);
  if (!after) return platform::forward_error(after);
  if (auto confined = check_edits_confined(*before, *after, edits); !confined) return platform::forward_error(confined);
  auto bytes = sch::schdoc::build_schdoc_bytes(*document);
  if (!bytes) return std::unexpected(RefactorError::upstream(bytes.error()));
  auto reopened = parse_copy(*bytes);
  if (!reopened) return platform::forward_error(reopened);
  auto reopened_facts = collect_authored_facts(*reopened);
  if (!reopened_facts) return platform::forward_error(reopened_facts);
  if (!same_facts_as_read(*after, *reopened_facts)) return refusal(kReopenChanged);
  // Staging reads the candidate as a reader does, so the plan keeps the facts the predicted
  // bytes read back as; they equal After but for the file's form of UTF-8 twins.
  return std::pair{std::move(*reopened_facts), std::move(*bytes)};
}

// The checks made on the current compile: its qualification, the decisions, the batches and the
// contributors. The compile is released when they end, so that planning never holds it beside
// the compile of the predicted bytes: the two are the bulk of its heap.
struct CheckedRequest {
  NetPartitionMap predicted;
  DocumentEdits document_edits;
  std::vector<design::FindingLine> findings;
};
std::expected<CheckedRequest, RefactorError> check_request_on_current_compile(
    const AdmittedProject& project, const ProjectEditRequest& request,
    std::optional<design::PreparedDesign> given) {
  std::expected<design::PreparedDesign, RefactorError> current =
      given ? std::expected<design::PreparedDesign, RefactorError>(std::move(*given))
            : compile_admitted_design(project);
  given.reset();
  if (!current) return platform::forward_error(current);
  // A compile the refactor cannot rely on refuses the project, by its file.
  if (auto qualified = qualify_compilation_for_refactor(*current); !qualified) {
    return std::unexpected(std::move(qualified.error()).about(project.project_path));
  }
  const std::vector<CompiledNetRow> rows = compiled_net_rows(*current);
  auto predicted = validate_canonical_net_decisions(rows, request.net_decisions);
  if (!predicted) return platform::forward_error(predicted);

  // Batch admission: each batch names one loaded schematic, once, and checks against its bytes.
  AdmittedPaths source_paths;
  for (const AdmittedSource& source : project.sources) source_paths.insert(source.path);
  DocumentEdits document_edits;
  for (const DocumentEditBatch& batch : request.batches) {
    auto relative = resolve_project_source_path(project.project_folder, batch.document_path.native());
    if (!relative) return platform::forward_error(relative);
    if (batch.edits.empty() || !source_paths.contains(*relative)) return refusal(kBatchNotLoadedSchematic);
    if (!document_edits.emplace(*relative, batch.edits).second) return refusal(kDuplicateBatch);
    auto document = parse_copy(project.local_files.at(*relative));
    if (!document) return platform::forward_error(document);
    if (auto checked = check_source_field_edit_batch(*document, batch.edits); !checked) {
      return std::unexpected(RefactorError::upstream(checked.error()));
    }
  }
  if (document_edits.empty()) return refusal(kNoSelectedEdits);

  // Contributor checks: the compiled fields are indexed once by document and identity, each
  // document path resolved once.
  std::set<std::string_view, std::less<>> decided;
  for (const NetNameDecision& decision : request.net_decisions) decided.insert(decision.net_id);
  std::map<std::string, fs::path, std::less<>> resolved;
  std::map<std::pair<fs::path, FieldIdentity>, Contributor> contributors;
  for (const AuthoredFieldFact& field : current->source_trace.carrier_fields) {
    auto at = resolved.find(field.document_path);
    if (at == resolved.end()) {
      auto relative = resolve_project_source_path(project.project_folder, field.document_path);
      if (!relative) return platform::forward_error(relative);
      at = resolved.emplace(field.document_path, std::move(*relative)).first;
    }
    Contributor& entry =
        contributors[{at->second, FieldIdentity{field.record_kind, field.unique_id, field.owner_unique_id, field.field}}];
    if (entry.count++ == 0) entry.field = &field;
  }
  for (const auto& [document, edits] : document_edits) {
    for (const FieldEdit& edit : edits) {
      const auto found =
          contributors.find({document, FieldIdentity{edit.object_kind, edit.object_uid, edit.owner_uid, edit.field}});
      if (found == contributors.end() || found->second.count != 1 || found->second.field->raw_value != edit.old_value) {
        return refusal(kNotOneContributor);
      }
      const auto& contexts = found->second.field->contexts;
      if (contexts.empty()) return refusal(kUnselectedImpacts);
      for (const auto& context : contexts) {
        if (!decided.contains(context.net_ref)) return refusal(kUnselectedImpacts);
      }
    }
  }

  // The admission told what the sources lost; the compile's other findings are told with the plan.
  return CheckedRequest{std::move(*predicted), std::move(document_edits),
                        design::compiled_design_findings(
                            current->compiled_design, project.project_file_name,
                            design::FindingLines::Told::BesideLosses)};
}

}  // namespace

bool same_authored_facts(const AuthoredFacts& a, const AuthoredFacts& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].same_fields(b[i])) return false;
  }
  return true;
}

sch::RawFields fields_as_read(const sch::RawFields& fields) {
  sch::RawFields folded = fields.with_twins_folded();
  std::vector<std::string> dropped;
  for (const auto field : folded.fields()) {
    if (field.key.starts_with("%UTF8%") || (field.value.empty() && core::is_placeholder_key(field.key))) {
      dropped.emplace_back(field.key);
    }
  }
  for (const std::string& key : dropped) folded.remove(key);
  return folded;
}

bool same_facts_as_read(const AuthoredFacts& a, const AuthoredFacts& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].same_fields(b[i]) && !fields_as_read(a[i]).same_fields(fields_as_read(b[i]))) return false;
  }
  return true;
}

std::expected<void, RefactorError> check_edits_confined(const AuthoredFacts& before, const AuthoredFacts& after,
                                                        const std::vector<FieldEdit>& edits) {
  if (before.size() != after.size()) return refusal(kObjectCountChanged);
  // The first edit of each source UID, found once rather than by a scan per record.
  std::map<std::string_view, const FieldEdit*, std::less<>> first_edit;
  for (const FieldEdit& edit : edits) first_edit.try_emplace(edit.object_uid, &edit);
  for (std::size_t i = 0; i < before.size(); ++i) {
    const sch::RawFields& was = before[i];
    const sch::RawFields& now = after[i];
    const FieldEdit* edit = nullptr;
    if (const auto uid = was.get("UniqueID"); uid) {
      if (const auto found = first_edit.find(*uid); found != first_edit.end()) edit = found->second;
    }
    if (edit == nullptr) {
      if (!was.same_fields(now)) return refusal(kUnrelatedFactsChanged);
      continue;
    }
    sch::RawFields was_rest = was;
    sch::RawFields now_rest = now;
    for (sch::RawFields* rest : {&was_rest, &now_rest}) {
      rest->remove(edit->field);
      rest->remove("%UTF8%" + edit->field);
    }
    if (!was_rest.same_fields(now_rest)) return refusal(kUnrelatedFactsChanged);
  }
  return {};
}

std::expected<AuthoredFacts, RefactorError> collect_authored_facts(const sch::schdoc::SchDocument& document) {
  AuthoredFacts facts;
  for (const sch::schdoc::Warehouse list : {sch::schdoc::Warehouse::FileHeader, sch::schdoc::Warehouse::Additional}) {
    for (const sch::SchRecord& record : document.in(list).records) {
      auto fields = sch::serialize_schematic_record(record);
      if (!fields) return std::unexpected(RefactorError::upstream(fields.error()));
      facts.push_back(std::move(*fields));
    }
  }
  return facts;
}

std::uint64_t count_selected_field_edits(const DesignEditPlan& plan) {
  std::uint64_t count = 0;
  for (const auto& [document, edits] : plan.document_edits) {
    platform::check_invariant(count + edits.size() >= count, "the edit count fits 64 bits");
    count += edits.size();
  }
  return count;
}

std::expected<DesignEditPlan, RefactorError> plan_design_edits(const ProjectEditRequest& request) {
  auto admitted = admit_project_sources(request.project_path);
  if (!admitted) return platform::forward_error(admitted);
  return plan_admitted_design_edits(request, std::move(*admitted), std::nullopt);
}

std::expected<DesignEditPlan, RefactorError> plan_admitted_design_edits(
    const ProjectEditRequest& request, AdmittedProject admitted,
    std::optional<design::PreparedDesign> current) {
  // The first compilation, unless the admission's compile is given.
  const AdmittedProject& project = admitted;
  auto checked = check_request_on_current_compile(project, request, std::move(current));
  current.reset();
  if (!checked) return platform::forward_error(checked);
  DocumentEdits& document_edits = checked->document_edits;

  // In-memory application and the save/reopen prediction, in path order.
  DesignEditPlan plan;
  for (const auto& [document, edits] : document_edits) {
    // The candidate is written from what was read: a sheet read in part would lose the rest.
    if (const auto read = project.partly_read.find(document); read != project.partly_read.end()) {
      std::string findings;
      for (const std::string& finding : read->second) findings += (findings.empty() ? "" : "; ") + finding;
      return refusal((project.project_folder / document).string() + " was read in part (" + findings +
                     "); a sheet read in part is not written again, as what was not read would be lost");
    }
    auto prediction = predict_document(project.local_files.at(document), edits);
    if (!prediction) return platform::forward_error(prediction);
    plan.predicted_facts.emplace(document, std::move(prediction->first));
    plan.edited_documents.emplace(document, std::move(prediction->second));
  }

  // The recompile of the predicted bytes and the final checks.
  auto recompiled = compile_admitted_design(project, &plan.edited_documents);
  if (!recompiled) return platform::forward_error(recompiled);
  if (auto kept = verify_net_partitions_unchanged(*recompiled, checked->predicted); !kept) {
    return std::unexpected(std::move(kept.error()).about(project.project_path));
  }
  ReviewedFieldIntent intent;
  for (const auto& [document, edits] : document_edits) intent.emplace(document.generic_string(), edits);
  if (auto read_back = verify_authored_field_readback(recompiled->source_trace.carrier_fields, project.project_folder, intent);
      !read_back) {
    return platform::forward_error(read_back);
  }
  if (auto unchanged = check_sources_unchanged_since_preflight(project); !unchanged) {
    return platform::forward_error(unchanged);
  }
  plan.admitted_project = std::move(admitted);
  plan.document_edits = std::move(document_edits);
  plan.predicted_partitions = std::move(checked->predicted);
  plan.compile_findings = std::move(checked->findings);
  return plan;
}

}  // namespace norvex::refactor
