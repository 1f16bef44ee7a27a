#pragma once

// The Harness files of a staged candidate are never copied: each staged sheet's Harness file is
// derived from the sheet itself, written beside it (or removed when the sheet yields none) and
// read back byte for byte.

#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"
#include "refactor/source/staging_writer.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kHarnessReadbackDiffers = "Generated Harness file readback differs";

// `staged_folder` is the project's folder in the candidate, relative to the writer's folder.
std::expected<void, RefactorError> verify_harness_file_readback(std::span<const AdmittedSource> sources,
                                                                StagingWriter& writer,
                                                                const std::filesystem::path& staged_folder);

}  // namespace norvex::refactor
