#pragma once

// What the command handlers ask of a prepared system: the system messages that become the
// composition's gaps, the board nets of a system net, the system net of a system pin, a
// prepared board by its definition id, and the system design members of a project.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/declarations.hpp"
#include "design/errors.hpp"
#include "multiboard/project/system_net_records.hpp"
#include "multiboard/system/system_errors.hpp"

namespace norvex::multiboard::system {

inline constexpr std::string_view kSystemNetUnavailable = "System net unavailable";
inline constexpr std::string_view kSystemEndpointUnavailable = "System endpoint unavailable";
inline constexpr std::string_view kPreparedDefinitionUnavailable = "prepared definition unavailable";

// The net graph's diagnostics, the boards' notes and the endpoints left without a board net,
// as "{}: {}" lines, each text once.
std::vector<std::string> collect_system_messages(const project::SystemNetGraph& net_graph,
                                                 std::span<const project::PreparedChildDefinition> children,
                                                 std::span<const project::SystemEndpoint> endpoints,
                                                 const mbsdoc::MbsDocument* system_document);

SystemCommandResult<const std::vector<project::ChildNetKey>*> find_system_net(const project::PreparedSystem& system,
                                                                              std::string_view net_id);
// None for a known pin on no joined system net.
SystemCommandResult<std::optional<std::string>> system_net_of_endpoint(const project::PreparedSystem& system,
                                                                       std::string_view pin_key);
SystemCommandResult<const std::filesystem::path*> prepared_definition_path(const project::PreparedSystem& system,
                                                                           std::string_view definition_id);
SystemCommandResult<const design::PreparedDesign*> find_prepared_definition(
    const project::PreparedSystem& system, std::string_view definition_id);

// The visible .MbsDoc and .MbaDoc members, in member order.
std::vector<const prjmbd::PrjMbdMember*> system_design_members(const std::vector<prjmbd::PrjMbdMember>& members);

}  // namespace norvex::multiboard::system
