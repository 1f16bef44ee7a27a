#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/source/loaded_design.hpp"
#include "design/sources.hpp"

namespace norvex::design::internal::source {

// A board project with its schematic documents and its PrjPcbStructure and Annotation files.
// It reads the sheets' pictures as `pictures` says, as the loaders of sources.hpp do: inflated
// only for a road that draws them.
DesignResult<LoadedDesign> load_native_project(const std::filesystem::path& root, std::string_view project_path,
                                               const project::DesignLimits& limits,
                                               sch::RowBodies pictures = sch::RowBodies::Skipped,
                                               sch::schdoc::SharedStorageRows* shared_storage = nullptr);

DesignResult<std::string> companion_file_identity(std::string_view project_identity, std::string_view extension);
std::optional<std::filesystem::path> canonical_file_under_root(const std::filesystem::path& root, std::string_view identity);
// The bytes of a companion file, or none when no regular file is there; its size is bounded
// like the project file's.
DesignResult<std::optional<std::string>> read_optional_companion(const std::filesystem::path& root,
                                                                 std::string_view identity,
                                                                 const project::DesignLimits& limits);

}  // namespace norvex::design::internal::source
