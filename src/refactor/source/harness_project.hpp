#pragma once

// A harness project (PrjHar) with the documents it declares, read for staging: the project file
// under the path it was read from, each declared file that exists under its canonical path, and
// each declared file that does not as its normalised path. A harness project that declares
// another project is not staged.
// Takes: the harness project's canonical path. Gives: its files and its absent dependencies.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>

#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kHarnessProjectNoFolder = "Harness project has no folder";
inline constexpr std::string_view kNestedHarnessDependency = "Nested harness project dependencies are not qualified";

struct HarnessProjectDependencies {
  AdmittedFiles files;
  AdmittedPaths unprocessed_dependencies;
};

std::expected<HarnessProjectDependencies, RefactorError> read_harness_project_dependencies(
    const std::filesystem::path& path, std::uint64_t max_input_bytes = design::ContractLimits{}.max_input_bytes);

}  // namespace norvex::refactor
