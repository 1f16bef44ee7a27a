#pragma once

// Admission of a board project for refactoring: the project file, every schematic source it
// lists, its companion files and its other declared documents are located, tested against the
// rules of a project-local refactor and read into memory once, each file no larger than the
// input limit and only when it is a regular file. Everything later works on these bytes; the
// preflight recheck compares the disk with them. Nothing here refers back to the disk.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/source/path_rules.hpp"

namespace norvex::refactor {

inline constexpr std::string_view kNotOnePrjPcb = "Native refactor currently requires one .PrjPcb";
inline constexpr std::string_view kNoProjectFolder = "Project has no folder";
inline constexpr std::string_view kProjectNameNotText = "Project filename must be representable as text";
inline constexpr std::string_view kDeviceSheet = "Device-sheet providers are not qualified for native refactoring";
inline constexpr std::string_view kNoSchematicSources = "Project has no loaded schematic sources";
inline constexpr std::string_view kSourceNoFolder = "Source has no folder";
inline constexpr std::string_view kSourceNoFilename = "Source has no filename";
inline constexpr std::string_view kCustomHarness = "Custom Harness definitions are not qualified for refactoring";
inline constexpr std::string_view kSourceTooLarge = "Refactor source exceeds max_input_bytes: {}";

struct AdmittedSource {
  std::string identity;         // the project document's source identity
  std::filesystem::path path;   // relative to the project folder
};

using AdmittedFiles = std::map<std::filesystem::path, std::string, PathComponentLess>;
using AdmittedPaths = std::set<std::filesystem::path, PathComponentLess>;

struct AdmittedProject {
  std::filesystem::path project_path;    // canonical
  std::filesystem::path project_folder;  // canonical, its parent
  std::string project_file_name;
  std::vector<AdmittedSource> sources;   // project order, one per distinct file
  // Every file read inside the folder, by relative path: the project file under its name, the
  // sources, the present companions, the project-local dependencies.
  AdmittedFiles local_files;
  AdmittedFiles shared_dependencies;     // by canonical path, outside the folder
  AdmittedPaths unprocessed_dependencies;  // declared, not an existing file at admission
  std::map<std::string, std::filesystem::path> companions;  // "PrjPcbStructure" / "Annotation"
  AdmittedPaths absent_companions;
  AdmittedPaths expected_harness_files;  // each source's path with the extension "Harness"
  // Each source the reader read in part, by relative path, with what it left unread or found
  // amiss; such a sheet is told to the user and never written again.
  std::map<std::filesystem::path, std::vector<std::string>> partly_read;
  // What the project lists that names nothing to admit (a document section without a file), as
  // the warning lines every command that reads the project tells.
  std::vector<std::string> unusable_documents;
};

// `max_input_bytes` bounds every file read; a larger one is refused with kSourceTooLarge
// naming it, unread past the limit. When the sources are refused, `found_before_refusal` (if
// given) receives what the admission had found until then: the project's unusable documents and
// the sheets read in part, which the user is told beside the refusal that may follow from them
// (a document that names a folder is refused as a dependency that is not a file).
std::expected<AdmittedProject, RefactorError> admit_project_sources(
    const std::filesystem::path& project, std::uint64_t max_input_bytes = design::ContractLimits{}.max_input_bytes,
    AdmittedProject* found_before_refusal = nullptr);

// A whole regular file of at most `max_input_bytes` (a FIFO or a device is refused, not waited
// on), or its read error, or kSourceTooLarge naming `shown`.
std::expected<std::string, RefactorError> read_refactor_source(const std::filesystem::path& path, std::string_view shown,
                                                               std::uint64_t max_input_bytes);

}  // namespace norvex::refactor
