#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/source/loaded_design.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::source {

// The phase of the loader's own errors, shared by the loader and its diagnostics.
inline constexpr std::string_view kLoaderPhase = "design_loader";

inline constexpr std::string_view kUnreadableProjectSchematic = "unreadable_project_schematic";
inline constexpr std::string_view kUnresolvedProjectSchematic = "unresolved_project_schematic";
inline constexpr std::string_view kUnresolvedSavedStructureSchematic = "unresolved_saved_structure_schematic";
inline constexpr std::string_view kUnresolvedSavedStructureTopLevel = "unresolved_saved_structure_top_level";
inline constexpr std::string_view kUnreferencedSchematicSource = "unreferenced_schematic_source";
inline constexpr std::string_view kSharedDocumentUniqueId = "shared_document_unique_id";
// The "[Document" sections of the project that name no file, raised once for the project.
inline constexpr std::string_view kPathlessProjectDocument = "pathless_project_document";
// The keys a section of the project, or a line of a companion file, gives more than once, raised
// once for each file.
inline constexpr std::string_view kRepeatedProjectKey = "repeated_project_key";
// The documents of the project, other than schematic documents, whose paths name a folder,
// raised once for the project.
inline constexpr std::string_view kFolderProjectDocument = "folder_project_document";
// The board documents of the project whose paths name no file, raised once for the project.
inline constexpr std::string_view kMissingProjectBoard = "missing_project_board_document";
// A source read with findings of its reader: records its header told it to leave unread, or a
// header that counts other records than the stream holds. Raised by standalone loads too.
inline constexpr std::string_view kPartlyReadSchematicSource = "partly_read_schematic_source";

// The message prefix of a loader code.
std::string_view loader_message_prefix(std::string_view code);

DesignResult<void> push_loader_diagnostic(LoaderDiagnostics& diagnostics, DiagnosticSeverity severity,
                                          std::string_view code, std::string_view source_identity, LoaderUsage& usage);
LoaderDiagnostics::Finished finish_loader_diagnostics(LoaderDiagnostics&& diagnostics);

// An error for every referenced source whose document UniqueID an earlier one in project order
// already carries (a sheet copied on disk and added to the project), naming both.
DesignResult<void> report_shared_document_ids(const std::vector<std::size_t>& referenced,
                                              const std::vector<LoadedSchematicSource>& sources,
                                              LoaderDiagnostics& diagnostics, LoaderUsage& usage);

// A warning for every loaded source whose position is not referenced.
DesignResult<void> warn_unreferenced_sources(const std::vector<std::size_t>& referenced,
                                             const std::vector<LoadedSchematicSource>& sources,
                                             LoaderDiagnostics& diagnostics, LoaderUsage& usage);

}  // namespace norvex::design::internal::source
