#pragma once

// One endpoint per system pin: the instance and prepared board of its module, and the join of
// the pin to one terminal and net of that board through the board's paired System connector.
// Takes: the system document, the resolutions, the net graph and the prepared boards.
// Gives: the SystemEndpoints in pin order, or the first failure.

#include <span>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "multiboard/project/system_net_records.hpp"
#include "multiboard/system/system_errors.hpp"

namespace norvex::multiboard::system {

inline constexpr std::string_view kPairingUnavailable = "prepared native component pairing unavailable";
inline constexpr std::string_view kNoPairedConnectorOwner = "exact child join has no paired connector owner";

SystemCommandResult<std::vector<project::SystemEndpoint>> build_system_endpoints(
    const mbsdoc::MbsDocument* document, std::span<const project::ModuleResolution> resolutions,
    const project::SystemNetGraph& net_graph, std::span<const project::PreparedChildDefinition> children);

}  // namespace norvex::multiboard::system
