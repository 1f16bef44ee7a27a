#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/project/saved_structure.hpp"
#include "design/internal/source/loaded_design.hpp"
#include "design/internal/source/loader_diagnostics.hpp"
#include "design/loaded_sources.hpp"

namespace norvex::design::internal::source {

// Lower-cased source identity to the position of its loaded source.
using SourceIndex = std::unordered_map<std::string, std::size_t>;

// The text naming a project's companion file: its folder and stem with another extension.
std::string companion_file_text(std::string_view project_identity, std::string_view extension);

// The identity a project document's path stands for: the path itself when the project has no
// folder or the path is absolute, else the path under the project's folder.
std::string resolve_project_document(const std::optional<std::string>& project_identity, std::string_view path);

// The loaded source of the saved structure's top-level document, or none (with a diagnostic
// when the document named does not resolve).
DesignResult<std::optional<std::size_t>> resolve_saved_top_level(const project::PrjPcbProject& project,
                                                                 const SourceIndex& index, LoaderDiagnostics& diagnostics,
                                                                 LoaderUsage& usage,
                                                                 const project::SavedStructure& structure);

// The referenced documents in their order, then the saved-structure positions not among them.
std::vector<std::size_t> order_with_saved_structure(const std::vector<std::size_t>& referenced,
                                                    const std::vector<std::size_t>& saved_order);

// The project's HierarchyMode when it is an integer other than 0; else 2 when a referenced
// document has a sheet symbol with an admitted entry, 1 when one has a port, 3 otherwise.
DesignResult<std::uint32_t> derive_hierarchy_mode(const std::vector<project::ProjectSection>& sections,
                                                  const std::vector<std::size_t>& referenced,
                                                  const std::vector<LoadedSchematicSource>& sources);

// One warning naming the keys a project file or companion file gives twice, when there are any.
DesignResult<void> report_repeated_keys(std::string_view identity, const std::vector<std::string>& keys,
                                        LoaderDiagnostics& diagnostics, LoaderUsage& usage);

// Turns a validated project bundle and its parsed project into the loaded design: companion
// files, sources, the documents they resolve to, diagnostics for what does not resolve, the
// hierarchy mode, compile order, top-level source and options.
DesignResult<LoadedDesign> load_project_from_bundle(DesignSourceBundle bundle, project::PrjPcbProject project,
                                                    const project::DesignLimits& limits);

// Appends the view of the loaded source at each position, in order.
void extend_source_views(std::vector<SourceView>& views, const std::vector<std::size_t>& positions,
                         const LoadedDesign& design);

// The view of the loaded source at each position, in the order of the positions.
std::vector<SourceView> collect_source_views(const std::vector<std::size_t>& positions, const LoadedDesign& design);

}  // namespace norvex::design::internal::source
