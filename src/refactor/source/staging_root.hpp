#pragma once

// The staging root: the deepest folder holding every file a refactor depends on, inside the
// project or outside it. A candidate tree reproduces every file at its place relative to it, so
// shared dependencies keep their relative places beside the project.

#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kSourceHasNoParent = "Source has no parent";
inline constexpr std::string_view kNoCommonStagingRoot = "Sources have no common staging root";
inline constexpr std::string_view kNothingToStage = "No source files to stage";

// The local files under the project folder, then the shared dependencies, then the unprocessed
// ones; absent companions and Harness files take no part.
std::expected<std::filesystem::path, RefactorError> find_common_staging_root(const AdmittedProject& project);
std::expected<std::filesystem::path, RefactorError> find_common_root_of_paths(std::span<const std::filesystem::path> paths);

}  // namespace norvex::refactor
