#include "design/internal/prepared_design/document_identities.hpp"

#include <string_view>
#include <utility>

#include "design/source_names.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::prepared_design {

namespace {

constexpr std::string_view kPhase = "prepared_design";
constexpr std::string_view kResource = "document_identity";

// The project's documents with a path by their path resolved against the project's folder and
// lower-cased; of entries with one key, the first in project order stands for it, as a scan
// in project order would find it.
DesignResult<std::map<std::string, std::string_view, std::less<>>> project_document_keys(const source::LoadedDesign* loaded) {
  std::map<std::string, std::string_view, std::less<>> keys;
  if (loaded == nullptr || !loaded->project) return keys;
  const auto& project = *loaded->project;
  std::string_view folder;
  if (project.source_identity) {
    const std::string_view path = *project.source_identity;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) folder = path.substr(0, slash);
  }
  for (const auto& document : project.documents) {
    if (document.document_path.empty()) continue;
    auto key = lowercase_with_limit(resolve_source_path(folder, document.document_path), kPhase, kResource, kNoLimit);
    if (!key) return platform::forward_error(key);
    keys.emplace(std::move(*key), document.document_unique_id);
  }
  return keys;
}

}  // namespace

DesignResult<DocumentIdentities> collect_document_identities(
    const std::vector<compiled_design::CompiledLogicalDocumentRow>& documents, const assembly_parts::Compiler& compiler,
    std::span<const source::SourceView> views) {
  auto project_keys = project_document_keys(compiler.loaded_design());
  if (!project_keys) return platform::forward_error(project_keys);
  DocumentIdentities identities;
  for (const auto& row : documents) {
    auto key = lowercase_with_limit(row.source_path, kPhase, kResource, kNoLimit);
    if (!key) return platform::forward_error(key);
    std::optional<std::string> unique_id;
    // The matching entry decides; an empty id there sends the row to its header.
    const auto listed = project_keys->find(*key);
    const bool decided = listed != project_keys->end() && !listed->second.empty();
    if (decided) unique_id = std::string(listed->second);
    if (!decided && row.ordinal >= 0 && static_cast<std::size_t>(row.ordinal) < views.size()) {
      const auto* document = views[static_cast<std::size_t>(row.ordinal)].document;
      if (document != nullptr) {
        if (const auto field = document->header.get("UniqueID")) unique_id = std::string(*field);
      }
    }
    identities.insert_or_assign(row.source_path, std::move(unique_id));
  }
  return identities;
}

}  // namespace norvex::design::internal::prepared_design
