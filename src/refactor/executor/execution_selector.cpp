/*
 * Ties a reviewed field to the one authored field of the current sources that an edit may touch.
 * The key is first sorted into an executable family, then its document path is made canonical, and
 * last the evidence is searched for a record with the same id, kind, property and document. The
 * path step is also used by the review consistency check, so both compare documents in the same
 * form.
 */
#include "refactor/executor/execution_selector.hpp"

#include <map>
#include <variant>

#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/source/path_rules.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

std::optional<ExecutableFamily> execution_candidate(const design::FieldKey& key) {
  const auto* uid = std::get_if<design::PersistedUidLocator>(&key.source_key.locator);
  // An empty id cannot single out an object, so it is treated like a locator of another type.
  if (uid == nullptr || uid->unique_id.empty()) return std::nullopt;
  using Kind = design::SchematicObjectKind;
  // Kind and field must fit together: a net label's Text gives {net_label, Text}, while a port's
  // Text gives none.
  const bool text = key.field == design::SourceFieldName::Text;
  switch (uid->record_kind) {
    case Kind::NetLabel: return text ? std::optional<ExecutableFamily>({"net_label", "Text"}) : std::nullopt;
    case Kind::PowerPort: return text ? std::optional<ExecutableFamily>({"power_port", "Text"}) : std::nullopt;
    case Kind::Port: return !text ? std::optional<ExecutableFamily>({"port", "Name"}) : std::nullopt;
    case Kind::SheetEntry: return !text ? std::optional<ExecutableFamily>({"sheet_entry", "Name"}) : std::nullopt;
    case Kind::HarnessEntry: return !text ? std::optional<ExecutableFamily>({"harness_entry", "Name"}) : std::nullopt;
    default: return std::nullopt;
  }
}

std::expected<design::FieldKey, RefactorError> resolve_full_field_locator(
    const design::FieldKey& key, std::string_view project_path) {
  design::FieldKey full = key;
  // Separators are unified first, since a backslash is an ordinary file name character on POSIX
  // systems. "Main.SchDoc" in a project /w/Board/Board.PrjPcb becomes /w/Board/Main.SchDoc.
  fs::path document(forward_slashes(key.source_key.document_path));
  // The project path is resolved only for a relative document, so an absolute one does not depend
  // on it.
  if (!is_absolute_document_reference(document.native())) {
    auto project = canonicalize_recorded_path(project_path);
    if (!project) return platform::forward_error(project);
    if (!project->has_relative_path()) return std::unexpected(RefactorError::rejected(kSourceProjectNoFolder));
    document = project->parent_path() / document;
  }
  auto canonical = platform::canonical_path(document);
  if (!canonical) return std::unexpected(RefactorError::from_io_error(canonical.error()));
  full.source_key.document_path = core::utf8_lossy(canonical->native());
  return full;
}

std::expected<design::FieldKey, RefactorError> resolve_full_field_locator(
    const design::FieldExplanation& reviewed) {
  // Resolves against the project path recorded in the review; FreshFieldIndex::match passes the
  // fresh project's path instead.
  return resolve_full_field_locator(reviewed.key, reviewed.project_path);
}

std::expected<ExecutionSelector, RefactorError> admit_execution_selector(std::span<const AuthoredFieldFact> evidence,
                                                                         const design::FieldExplanation& reviewed) {
  // Tested before any path is resolved. It also proves that the locator holds a persisted uid,
  // which the std::get below relies on.
  const auto family = execution_candidate(reviewed.key);
  if (!family) return std::unexpected(RefactorError::rejected(kReviewOnlySelector));
  auto full = resolve_full_field_locator(reviewed);
  if (!full) return platform::forward_error(full);
  const fs::path document(full->source_key.document_path.text());
  const std::string& unique_id = std::get<design::PersistedUidLocator>(reviewed.key.source_key.locator).unique_id;
  // Each recorded document path is made canonical once, however many candidates name it.
  std::map<std::string, fs::path, std::less<>> canonical;
  const AuthoredFieldFact* match = nullptr;
  std::size_t matches = 0;
  for (const AuthoredFieldFact& field : evidence) {
    // Comparing the texts first means only candidates have their paths resolved; a path that fails
    // to resolve stops the search only if its field is a candidate.
    if (field.unique_id != unique_id || field.record_kind != family->kind || field.field != family->property) continue;
    auto at = canonical.find(field.document_path);
    if (at == canonical.end()) {
      auto path = canonicalize_recorded_path(field.document_path);
      if (!path) return platform::forward_error(path);
      at = canonical.emplace(field.document_path, std::move(*path)).first;
    }
    // The same id in another document is a different object.
    if (at->second != document) continue;
    if (matches++ == 0) match = &field;
  }
  // With no match the first test ends the condition, so the null `match` is not read. Two matches
  // are refused too, as is a single one whose value differs from the reviewed value.
  if (matches != 1 || match->raw_value != reviewed.raw_value) return std::unexpected(RefactorError::rejected(kNoFreshEvidence));
  return ExecutionSelector{document, match->record_kind, match->unique_id, match->owner_unique_id, match->field};
}

}  // namespace norvex::refactor
