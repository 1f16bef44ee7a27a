/*
 * Resolves the paths a project records for its schematic sheets to canonical paths on disk, singly
 * or as a list. The list form runs the single form on each entry, and errors travel back as
 * values, so a caller gets the whole list or one error.
 */
#include "design/internal/prepared_design/source_paths.hpp"

#include <algorithm>

#include "core/unicode_text.hpp"
#include "design/internal/allocation_site.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::prepared_design {

compile_errors::PreparedDesignResult<ResolvedSourcePath> resolve_schematic_source(
    std::string_view recorded_path, const std::filesystem::path& project_folder) {
  std::string slashes(recorded_path);
  // On a POSIX system a backslash is an ordinary character in a file name: without this,
  // `sheets\A.SchDoc` would name one file in the project folder, not A.SchDoc inside sheets.
  std::replace(slashes.begin(), slashes.end(), '\\', '/');
  // Joining an empty path would leave a trailing separator on the folder.
  const std::filesystem::path joined = slashes.empty() ? project_folder : project_folder / slashes;
  auto canonical = platform::canonical_path(joined);
  if (!canonical) {
    return std::unexpected(
        compile_errors::PreparedDesignError::selection("cannot resolve schematic source: " + canonical.error().display()));
  }
  // The recorded path goes back as it came, backslashes included; only the look-up uses the
  // slashed copy.
  return ResolvedSourcePath{std::string(recorded_path), core::utf8_lossy(canonical->native())};
}

compile_errors::PreparedDesignResult<std::vector<ResolvedSourcePath>> resolve_schematic_sources(
    std::span<const std::string> recorded_paths, const std::filesystem::path& project_folder) {
  std::vector<ResolvedSourcePath> resolved;
  // Room for every entry is taken before the first file is looked up, so refused memory ends the
  // call early.
  if (auto reserved = reserve_items_as<compile_errors::PreparedDesignError::Compile>(resolved, recorded_paths.size(),
                                                                                     "prepared_design",
                                                                                     "resolved_source_paths");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const std::string& recorded : recorded_paths) {
    auto path = resolve_schematic_source(recorded, project_folder);
    if (!path) return platform::forward_error(path);
    resolved.push_back(std::move(*path));
  }
  return resolved;
}

}  // namespace norvex::design::internal::prepared_design
