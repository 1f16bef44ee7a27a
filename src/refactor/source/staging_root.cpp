/*
 * Finds the deepest folder that holds a set of files by starting at the first file's parent and
 * climbing until each later parent lies below it. The project form gathers its paths and hands
 * them to the span form, which does the work and makes the refusals.
 */
#include "refactor/source/staging_root.hpp"

#include <optional>
#include <vector>

#include "core/checked_reserve.hpp"
#include "refactor/source/path_rules.hpp"

namespace norvex::refactor {

namespace fs = std::filesystem;

std::expected<fs::path, RefactorError> find_common_root_of_paths(std::span<const fs::path> paths) {
  std::optional<fs::path> root;
  for (const fs::path& path : paths) {
    // "/" has no folder to start from, and neither has an empty path.
    if (!path.has_relative_path() || path.parent_path() == path) return std::unexpected(RefactorError::rejected(kSourceHasNoParent));
    const fs::path parent = path.parent_path();
    if (!root) {
      root = parent;
      continue;
    }
    // Whole components count: with root /w/ab and parent /w/a the root climbs to /w, which holds
    // both. The climb ends in refusal once the root has no relative part left to drop.
    while (!relative_below(*root, parent)) {
      if (!root->has_relative_path()) return std::unexpected(RefactorError::rejected(kNoCommonStagingRoot));
      *root = root->parent_path();
    }
  }
  if (!root) return std::unexpected(RefactorError::rejected(kNothingToStage));
  return *root;
}

std::expected<fs::path, RefactorError> find_common_staging_root(const AdmittedProject& project) {
  std::vector<fs::path> paths;
  core::reserve_bounded(paths, project.local_files.size() + project.shared_dependencies.size() +
                               project.unprocessed_dependencies.size());
  for (const auto& [relative, bytes] : project.local_files) paths.push_back(project.project_folder / relative);
  for (const auto& [path, bytes] : project.shared_dependencies) paths.push_back(path);
  // Nothing exists at these paths, yet they count, so a missing /w/other/x widens /w/p to /w.
  for (const fs::path& path : project.unprocessed_dependencies) paths.push_back(path);
  return find_common_root_of_paths(paths);
}

}  // namespace norvex::refactor
