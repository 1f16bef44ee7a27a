#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_diagnostic.hpp"
#include "design/design_error.hpp"
#include "design/project/design_limits.hpp"
#include "design/project/prjpcb.hpp"
#include "design/source/loaded_design.hpp"

namespace norvex::design::source {

// Loading from the file system: every file is named by a normalized identity and reached by
// joining a canonical project root with it; a project's document is read only when it resolves
// to an existing regular file.

// The canonical path of an existing folder given as the project root.
DesignResult<std::filesystem::path> canonicalize_project_root(const std::filesystem::path& root);

// A board project with its schematic documents and its PrjPcbStructure and Annotation files.
// The loaders below read the sheets' pictures as `pictures` says: inflated only for a road that
// draws them.
DesignResult<LoadedDesign> load_native_project(const std::filesystem::path& root, std::string_view project_path,
                                               const project::DesignLimits& limits,
                                               sch::RowBodies pictures = sch::RowBodies::Skipped);
// The same board project as the commands compile it: a listed sheet that exists but cannot be
// read refuses the project with the error that sheet alone is refused with (its identity and its
// reader's error), so that no product silently lacks it. The plain load keeps such a sheet as an
// error diagnostic and goes on without it; a listed sheet that does not exist stays a diagnostic.
// A project of which no schematic document loads and no board document exists is refused too
// (ProjectParse, naming it): it would make an empty product.
DesignResult<LoadedDesign> load_native_project_whole(const std::filesystem::path& root, std::string_view project_path,
                                                     const project::DesignLimits& limits,
                                                     sch::RowBodies pictures = sch::RowBodies::Skipped);
// One schematic document without a project.
DesignResult<LoadedDesign> load_native_schematics(const std::filesystem::path& root, std::string_view schdoc_path,
                                                  const project::DesignLimits& limits,
                                                  sch::RowBodies pictures = sch::RowBodies::Skipped);
// Only the project file, parsed.
DesignResult<project::PrjPcbProject> read_project_file_at_root(const std::filesystem::path& root,
                                                               std::string_view project_path,
                                                               const project::DesignLimits& limits);
// The canonical paths of those documents that exist as regular files, in list order.
DesignResult<std::vector<std::filesystem::path>> resolve_native_documents(
    const std::filesystem::path& root, const project::PrjPcbProject& project,
    std::vector<const project::ProjectDocument*> documents);

// The diagnostics a project load raises for the project's documents that no native load can
// read: each schematic document that is no regular file under the root, each "[Document"
// section that names no file, each other document whose path names a folder, each board document
// that is no file; and the keys the project file gives twice. For a command that reads the
// project's files without loading the design.
DesignResult<std::vector<DesignDiagnostic>> unreadable_document_findings(const std::filesystem::path& root,
                                                                        const project::PrjPcbProject& project);

DesignResult<std::string> companion_file_identity(std::string_view project_identity, std::string_view extension);
std::optional<std::filesystem::path> canonical_file_under_root(const std::filesystem::path& root, std::string_view identity);
// The bytes of a companion file, or none when no regular file is there; its size is bounded
// like the project file's.
DesignResult<std::optional<std::string>> read_optional_companion(const std::filesystem::path& root,
                                                                 std::string_view identity,
                                                                 const project::DesignLimits& limits);

}  // namespace norvex::design::source
