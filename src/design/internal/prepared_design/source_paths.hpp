#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"

namespace norvex::design::internal::prepared_design {

// Where the registered schematic sources of a prepared design lie on disk, and the views of
// its loaded sources.

// A registered source's path as the project records it, and the canonical path of its file.
struct ResolvedSourcePath {
  std::string recorded_path;
  std::string canonical_path;
  bool operator==(const ResolvedSourcePath&) const = default;
};

// The canonical path of one recorded path: backslashes read as slashes, joined onto the project
// folder (an absolute path stands alone, an empty one names the folder), every link and
// relative step resolved; the file must exist. A path outside the project folder resolves like
// any other. Fails with "cannot resolve schematic source: " and the file system's text.
compile_errors::PreparedDesignResult<ResolvedSourcePath> resolve_schematic_source(
    std::string_view recorded_path, const std::filesystem::path& project_folder);

// Every recorded path in the order given; the first failure ends it.
compile_errors::PreparedDesignResult<std::vector<ResolvedSourcePath>> resolve_schematic_sources(
    std::span<const std::string> recorded_paths, const std::filesystem::path& project_folder);

}  // namespace norvex::design::internal::prepared_design
