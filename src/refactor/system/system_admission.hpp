#pragma once

// Admission of a multi-board project for refactoring: the PrjMbd, its structure companion, every
// member it counts, the harness projects with their files and every board project with its own
// admitted sources, each file read once (a regular file, at most the input limit), with the
// absent optional dependencies remembered and the one folder everything is staged under. Only a
// layout that can be copied into a fresh folder and recompiled there unchanged is admitted. The
// admission is checked against the disk once more before it is returned, and again by every
// later stage.
// Takes: the PROJECT argument as written. Gives: the AdmittedSystem.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "refactor/refactor_error.hpp"
#include "refactor/source/admitted_project.hpp"

namespace norvex::refactor::system {

inline constexpr std::string_view kRequiresPrjMbd = "System refactor requires a PrjMbd";
inline constexpr std::string_view kAbsoluteMember = "System staging requires relative relocatable member references";
inline constexpr std::string_view kNestedProject = "Nested project staging is not qualified";
inline constexpr std::string_view kSystemNoFolder = "System has no folder";
inline constexpr std::string_view kMemberMissing = "Referenced System member missing: {}";
inline constexpr std::string_view kMemberUnresolved = "Referenced System member missing or unresolved";
inline constexpr std::string_view kAliasedMember = "System staging does not support aliased member paths";
inline constexpr std::string_view kNoSystemOrChildren = "System staging requires a system schematic and declared child projects";
inline constexpr std::string_view kConflictingBytes = "Conflicting shared source or candidate bytes";
inline constexpr std::string_view kSystemSourceChanged = "System/project source changed since preflight";
inline constexpr std::string_view kSystemUnprocessedChanged = "Unprocessed System dependency presence changed since preflight";

struct AdmittedSystem {
  std::filesystem::path project_path;  // canonical
  std::filesystem::path staging_root;
  AdmittedFiles sources;  // absolute paths
  std::map<std::string, std::filesystem::path> members;  // section name to path
  std::map<std::filesystem::path, AdmittedProject, PathComponentLess> child_projects;
  AdmittedPaths unprocessed_dependencies;
  std::uint64_t max_input_bytes = design::ContractLimits{}.max_input_bytes;
};

std::expected<AdmittedSystem, RefactorError> admit_system_project(
    const std::filesystem::path& project, std::uint64_t max_input_bytes = design::ContractLimits{}.max_input_bytes);

// Records a file's bytes once; the same path with other bytes is kConflictingBytes, the map
// unchanged.
std::expected<void, RefactorError> record_source_bytes(AdmittedFiles& sources, std::filesystem::path path, std::string bytes);

std::expected<void, RefactorError> check_system_unchanged_since_preflight(const AdmittedSystem& system);

}  // namespace norvex::refactor::system
