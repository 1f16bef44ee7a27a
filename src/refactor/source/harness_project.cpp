/*
 * Gathers a harness project and the documents it declares into memory, keyed by path. The project
 * file is read and parsed first, then each document section's path is resolved against the
 * project's folder and either read or recorded as absent. Any refusal or read error abandons the
 * whole result, so a caller gets a complete set or an error.
 */
#include "refactor/source/harness_project.hpp"

#include "core/file_extension.hpp"
#include "design/sources.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/source/path_rules.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

namespace {

// Folds ASCII case by hand and tests only the beginning: "DOCUMENT12" matches, "Doc" is too short.
bool starts_with_document(std::string_view name) {
  constexpr std::string_view kPrefix = "document";
  if (name.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kPrefix[i]) return false;
  }
  return true;
}

}  // namespace

std::expected<HarnessProjectDependencies, RefactorError> read_harness_project_dependencies(const fs::path& path,
                                                                                           std::uint64_t max_input_bytes) {
  auto bytes = read_refactor_source(path, path.string(), max_input_bytes);
  if (!bytes) return platform::forward_error(bytes);
  auto project = design::parse_project_file(*bytes, std::nullopt, design::DesignLimits{});
  if (!project) return std::unexpected(RefactorError::upstream(project.error()));
  if (!path.has_parent_path() || path.parent_path() == path) return refusal_at(path, kHarnessProjectNoFolder);
  const fs::path folder = path.parent_path();
  HarnessProjectDependencies out;
  for (const design::ProjectSection& section : project->sections) {
    if (!starts_with_document(section.name)) continue;
    const auto value = design::project_entry_value(*project, section.name, "DocumentPath");
    if (!value || value->empty()) continue;
    const std::string reference = forward_slashes(*value);
    // Tested before the path is resolved, so a nested project is refused whether or not its file
    // exists.
    if (core::has_extension_ignore_case(fs::path(reference), "PrjMbd") || core::has_extension_ignore_case(fs::path(reference), "PrjHar")) {
      return refusal_at(folder / reference, kNestedHarnessDependency);
    }
    auto resolved = qualify_declared_dependency(folder, reference);
    if (!resolved) return platform::forward_error(resolved);
    auto status = platform::status_following_links(*resolved);
    if (!status || !status->is_regular) {
      // An absent document is no error here; it is kept under the normalised path, as there is no
      // canonical one to use.
      out.unprocessed_dependencies.insert(std::move(*resolved));
      continue;
    }
    auto dependency = read_refactor_source(*resolved, resolved->string(), max_input_bytes);
    if (!dependency) return platform::forward_error(dependency);
    // Two sections that name the same file resolve to one canonical key and leave one entry,
    // holding the later read.
    out.files.insert_or_assign(std::move(*resolved), std::move(*dependency));
  }
  out.files.insert_or_assign(path, std::move(*bytes));
  return out;
}

}  // namespace norvex::refactor
