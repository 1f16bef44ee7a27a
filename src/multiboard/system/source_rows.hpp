#pragma once

// The System source of a prepared system: one row per module, entry, pin, connection,
// physical connection and pin-pair link of the system document, each with its source key and
// its binding to the composed system, and an issue for everything that could not be projected.
// The rows are admitted before they are returned. Never fails.
// Takes: the project, resolutions, net graph, endpoints, system instances and endpoint nets.
// Gives: the SystemSource.

#include <span>
#include <string>

#include "design/json_documents.hpp"
#include "core/sorted_name_map.hpp"
#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::system {

inline constexpr std::string_view kSystemDocumentSourceUnavailable = "System document source unavailable";
inline constexpr std::string_view kSystemDocumentPathUnavailable = "System document path unavailable";

design::SystemSourceKey system_source_key(std::string_view document_path,
                                                       design::SystemObjectKind kind,
                                                       const mbsdoc::ObjectId& id);

design::SystemSource project_system_sources(
    const project::MultiboardProject& project, std::span<const project::ModuleResolution> resolutions,
    const project::SystemNetGraph& net_graph, std::span<const project::SystemEndpoint> endpoints,
    std::span<const design::StructuralInstance> instances,
    const core::SortedNameMap<std::string>& endpoint_nets);

// The same for the composition of this net graph: its system instances, and each pin's system
// net read by the pin's row where the composition gives them so.
design::SystemSource project_system_sources(const project::MultiboardProject& project,
                                                         std::span<const project::ModuleResolution> resolutions,
                                                         const project::SystemNetGraph& net_graph,
                                                         std::span<const project::SystemEndpoint> endpoints,
                                                         const project::SystemComposition& composition);

}  // namespace norvex::multiboard::system
