#pragma once

// The front door of the sources a design is made from: the board project or single schematic on
// disk, read into memory once. What it gives is declared here, and this door includes nothing of
// design's stages.
//
// Takes: a project root, a project or schematic path under it, and the design limits. Gives:
// - the loaded design from the files (`load_native_project_whole`, `load_native_schematics`),
//   under a canonical root (`canonicalize_project_root`);
// - the project file at a root and its documents on disk (`read_project_file_at_root`,
//   `resolve_native_documents`, `unreadable_document_findings`);
// - with loaded_sources.hpp and findings.hpp, included here, the loaded design and its loads from
//   memory, and the lines a run tells.
// The compile of a loaded design is compile.hpp.

#include <filesystem>
#include <string_view>
#include <vector>

#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/findings.hpp"
#include "design/loaded_sources.hpp"
#include "design/project_file.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::design::internal::source {

// Loading from the file system: every file is named by a normalized identity and reached by
// joining a canonical project root with it; a project's document is read only when it resolves
// to an existing regular file.

// The canonical path of an existing folder given as the project root.
DesignResult<std::filesystem::path> canonicalize_project_root(const std::filesystem::path& root);
// The same board project as the commands compile it: a listed sheet that exists but cannot be
// read refuses the project with the error that sheet alone is refused with (its identity and its
// reader's error), so that no product silently lacks it. The plain load keeps such a sheet as an
// error diagnostic and goes on without it; a listed sheet that does not exist stays a diagnostic.
// A project of which no schematic document loads and no board document exists is refused too
// (ProjectParse, naming it): it would make an empty product.
// Inflated pictures are read through `shared_storage` where the run reads the sheets twice.
DesignResult<LoadedDesign> load_native_project_whole(const std::filesystem::path& root, std::string_view project_path,
                                                     const project::DesignLimits& limits,
                                                     sch::RowBodies pictures = sch::RowBodies::Skipped,
                                                     sch::schdoc::SharedStorageRows* shared_storage = nullptr);
// One schematic document without a project.
DesignResult<LoadedDesign> load_native_schematics(const std::filesystem::path& root, std::string_view schdoc_path,
                                                  const project::DesignLimits& limits,
                                                  sch::RowBodies pictures = sch::RowBodies::Skipped,
                                                  sch::schdoc::SharedStorageRows* shared_storage = nullptr);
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

}  // namespace norvex::design::internal::source

namespace norvex::design {

using internal::source::canonicalize_project_root;
using internal::source::load_native_project_whole;
using internal::source::load_native_schematics;
using internal::source::read_project_file_at_root;
using internal::source::resolve_native_documents;
using internal::source::unreadable_document_findings;

}  // namespace norvex::design
