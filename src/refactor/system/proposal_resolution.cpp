/*
 * Opens and prepares a System for a refactor, follows an instance path to a compiled definition,
 * and gathers field edits without duplicates. Preparation checks the resolved modules against the
 * admitted system first, then builds the prepared system, and checks its source inventory and the
 * unchanged state before handing it over. The two edit collections share one key function, so a
 * field has the same identity in both; each keeps its edits in arrival order in vectors and finds
 * them through maps of positions.
 */
#include "refactor/system/proposal_resolution.hpp"

#include <set>

#include "multiboard/project/opening.hpp"
#include "multiboard/project/resolution.hpp"
#include "multiboard/system/preparation.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/system/source_inventory.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::refactor::system {

namespace fs = std::filesystem;
namespace mb = multiboard;

namespace {

// Both separators give one text, so Boards\Shared.SchDoc and Boards/Shared.SchDoc become the same
// key. Nothing else is normalised: a "." step or a relative spelling would still make a different
// key.
std::string proposal_document_key(const fs::path& document) { return forward_slashes(document.string()); }

// Returns a pointer into the view, valid while its definitions are not changed, or null when no id
// matches. With repeated ids the first one wins.
const design::CompiledDefinition* first_definition(const design::CompiledViewC0& view, std::string_view id) {
  for (const auto& definition : view.definitions) {
    if (definition.id == id) return &definition;
  }
  return nullptr;
}

}  // namespace

std::expected<mb::project::PreparedSystem, RefactorError> prepare_system_refactor_context(const AdmittedSystem& system) {
  auto opened = mb::project::open_multiboard_project(system.project_path);
  if (!opened) return std::unexpected(RefactorError::from_io_error(opened.error()));
  if (!opened->system_document) return refusal(kSystemDocumentUnavailable);
  // Membership is compared by path components. A resolved module has to appear both here and in
  // child_projects, so being a member of some other kind is not enough.
  std::set<fs::path, PathComponentLess> member_paths;
  for (const auto& [section, path] : system.members) member_paths.insert(path);
  for (const mb::project::ModuleResolution& resolution : mb::project::resolve_child_projects(*opened)) {
    if (resolution.outcome != mb::project::ResolutionOutcome::resolved || !resolution.resolved ||
        !resolution.resolved->resolved_path) {
      return refusal(kModuleNotResolved);
    }
    const fs::path child(*resolution.resolved->resolved_path);
    // The lookups below use the canonical path, so a module reaching an admitted board by another
    // spelling still matches.
    auto canonical = platform::canonical_path(child);
    if (!canonical) return std::unexpected(RefactorError::from_io_error(platform::io_error_at(child, canonical.error())));
    if (!system.child_projects.contains(*canonical) || !member_paths.contains(*canonical)) return refusal(kModuleNotAdmitted);
  }
  // This moves the opened project away, so the module checks above have to be finished before it.
  auto prepared = mb::system::prepare_multiboard_system(std::move(*opened));
  if (!prepared) return std::unexpected(RefactorError::upstream(prepared.error()));
  if (auto inventory = admit_system_source_inventory(*prepared); !inventory) return platform::forward_error(inventory);
  // The unchanged check runs after preparation and the inventory, so the time those steps take
  // falls inside the period it covers.
  if (auto unchanged = check_system_unchanged_since_preflight(system); !unchanged) return platform::forward_error(unchanged);
  return std::move(*prepared);
}

// The walk starts at the root definition, and an empty path returns that root. The result is a
// copy, so it does not depend on the view staying alive.
std::expected<design::CompiledDefinition, RefactorError> select_proposal_definition(const design::CompiledViewC0& view,
                                                                                std::span<const std::string> instance_path) {
  const design::CompiledDefinition* current = first_definition(view, view.root_definition_ref);
  if (current == nullptr) return refusal(kMissingRootDefinition);
  for (const std::string& segment : instance_path) {
    const design::StructuralInstance* instance = nullptr;
    for (const auto& candidate : current->instances) {
      if (candidate.id == segment) {
        instance = &candidate;
        break;
      }
    }
    if (instance == nullptr || !instance->definition_ref) return refusal(kOccurrenceSelectsNothing);
    current = first_definition(view, *instance->definition_ref);
    if (current == nullptr) return refusal(kMissingChildDefinition);
  }
  // Depth is judged only after the whole path has been followed. A two-segment path that resolves
  // is refused as nested, while one with an unknown second segment has already been refused as
  // selecting nothing.
  if (instance_path.size() > 1) return refusal(kNestedProposal);
  return *current;
}

SharedFieldKey shared_field_key(const fs::path& document, const FieldEdit& edit) {
  return {proposal_document_key(document), edit.object_kind, edit.object_uid, edit.owner_uid, edit.field};
}

std::expected<void, RefactorError> SharedFieldEdits::record(fs::path document, FieldEdit edit) {
  // The key is built before document and edit are moved into the list.
  SharedFieldKey key = shared_field_key(document, edit);
  const auto found = index_.find(key);
  if (found != index_.end()) {
    if (list_[found->second].edit != edit) return refusal(kConflictingSharedDecisions);
    return {};
  }
  // The size before the push is the position the new edit will take: with two edits stored, the
  // third is indexed as 2. Swapping these two lines would make the index point past the end.
  index_.emplace(std::move(key), list_.size());
  list_.push_back({std::move(document), std::move(edit)});
  return {};
}

// The request is held by reference and must outlive this object. Positions are stored instead of
// pointers, so they survive growth of the vectors, but changing the batches elsewhere while this
// index is in use would leave it stale. If two batches name one document, emplace keeps the first,
// and new edits go there.
RequestFieldEdits::RequestFieldEdits(ProjectEditRequest& request) : request_(request) {
  for (std::size_t b = 0; b < request_.batches.size(); ++b) {
    const auto& batch = request_.batches[b];
    batch_of_.emplace(proposal_document_key(batch.document_path), b);
    for (std::size_t e = 0; e < batch.edits.size(); ++e) {
      edit_of_.emplace(shared_field_key(batch.document_path, batch.edits[e]), std::pair{b, e});
    }
  }
}

std::expected<void, RefactorError> RequestFieldEdits::add(const fs::path& document, FieldEdit edit) {
  SharedFieldKey key = shared_field_key(document, edit);
  if (const auto found = edit_of_.find(key); found != edit_of_.end()) {
    if (request_.batches[found->second.first].edits[found->second.second] != edit) {
      return refusal(kConflictingRequestDecisions);
    }
    return {};
  }
  auto batch = batch_of_.find(std::get<0>(key));
  if (batch == batch_of_.end()) {
    // The batch number is taken before the push, as the new batch goes to the end. A document
    // without a batch in a request of two becomes batch 2.
    batch = batch_of_.emplace(std::get<0>(key), request_.batches.size()).first;
    request_.batches.push_back({document, {}});
  }
  auto& edits = request_.batches[batch->second].edits;
  edit_of_.emplace(std::move(key), std::pair{batch->second, edits.size()});
  edits.push_back(std::move(edit));
  return {};
}

std::expected<void, RefactorError> record_shared_field_edit(SharedFieldEdits& edits, fs::path document, FieldEdit edit) {
  return edits.record(std::move(document), std::move(edit));
}

// Each call indexes the whole request again, so a caller with many edits should keep one
// RequestFieldEdits instead.
std::expected<void, RefactorError> add_field_edit_to_request(ProjectEditRequest& request, const fs::path& document,
                                                             FieldEdit edit) {
  return RequestFieldEdits(request).add(document, std::move(edit));
}

}  // namespace norvex::refactor::system
