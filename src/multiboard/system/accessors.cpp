/*
 * Answers lookups on a prepared system and gathers its messages into one list without repeats.
 * Lookups that fail return a selection error carrying a fixed text, while those that succeed
 * mostly return pointers into the system passed in, so that system must outlive the results.
 * Message gathering runs from net-graph diagnostics through board notes to endpoints, and the
 * order of the list follows from that.
 */
#include "multiboard/system/accessors.hpp"

#include <fmt/format.h>

#include <unordered_set>

#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::system {

namespace {


std::unexpected<SystemCommandError> unavailable(std::string_view text) {
  return std::unexpected(SystemCommandError{SystemCommandError::Selection{std::string(text)}});
}

// Compares ids exactly, case included, and returns the first match, or null when no board has the
// id.
const project::PreparedChildDefinition* child_of(const project::PreparedSystem& system, std::string_view id) {
  for (const project::PreparedChildDefinition& child : system.children) {
    if (child.definition_identity == id) return &child;
  }
  return nullptr;
}

// The key texts of the net-graph pins owned by a connection of the document, found once for
// all endpoints instead of a walk over every pin per endpoint.
std::unordered_set<std::string> connection_owned_pins(const project::SystemNetGraph& graph,
                                                      const mbsdoc::MbsDocument& document) {
  std::unordered_set<std::string> keys;
  for (const project::NetGraphPin& pin : graph.pins) {
    const mbsdoc::LogicalConnection* connection =
        mbsdoc::find_connection_by_key(document.graph, mbsdoc::format_object_id(pin.owner_id));
    // Finding a connection by key text is not enough: its id must also equal the owner's. The pin
    // goes in as key text because endpoints carry their pin in that form.
    if (connection != nullptr && connection->id == pin.owner_id) keys.insert(mbsdoc::format_object_id(pin.pin_id));
  }
  return keys;
}

}  // namespace

std::vector<std::string> collect_system_messages(const project::SystemNetGraph& net_graph,
                                                 std::span<const project::PreparedChildDefinition> children,
                                                 std::span<const project::SystemEndpoint> endpoints,
                                                 const mbsdoc::MbsDocument* system_document) {
  std::vector<std::string> messages;
  std::unordered_set<std::string> seen;
  const auto add = [&](std::string text) {
    // The set takes a copy and the list then takes the text itself, so the move must come after
    // the insert. Messages keep the order of their first occurrence.
    if (seen.insert(text).second) messages.push_back(std::move(text));
  };
  for (const MultiboardDiagnostic& diagnostic : net_graph.diagnostics) add(diagnostic.line());
  for (const project::PreparedChildDefinition& child : children) {
    // A board's notes are the gaps its structural graph carries.
    for (const std::string& note : child.design.structural_graph.graph().gaps) {
      // The definition identity in front keeps the same note from two boards as two messages.
      add(fmt::format("{}: {}", child.definition_identity, note));
    }
  }
  // Without a document the set is empty, so no endpoint is passed over below.
  const std::unordered_set<std::string> owned =
      system_document != nullptr ? connection_owned_pins(net_graph, *system_document) : std::unordered_set<std::string>{};
  for (const project::SystemEndpoint& endpoint : endpoints) {
    if (owned.contains(endpoint.pin_key)) continue;
    // A missing terminal is reported with the fixed text even if the join holds a reason; the
    // reason is used only when the terminal is known and the net is not.
    if (!*project::endpoint_child_terminal(endpoint)) {
      add(fmt::format("{}: child endpoint unavailable", endpoint.pin_key));
    } else if (!*project::endpoint_child_net(endpoint)) {
      const std::optional<std::string>& reason = *project::endpoint_reason(endpoint);
      add(fmt::format("{}: {}", endpoint.pin_key, reason ? *reason : std::string("child endpoint unavailable")));
    }
  }
  return messages;
}

// A net with an empty list of board nets is still a success; only an unknown id is an error.
SystemCommandResult<const std::vector<project::ChildNetKey>*> find_system_net(const project::PreparedSystem& system,
                                                                              std::string_view net_id) {
  const std::vector<project::ChildNetKey>* found = system.composition.net_board_nets.find(net_id);
  if (found == nullptr) return unavailable(kSystemNetUnavailable);
  return found;
}

SystemCommandResult<std::optional<std::string>> system_net_of_endpoint(const project::PreparedSystem& system,
                                                                       std::string_view pin_key) {
  // Checked against the endpoints first, because pin_nets has no entry for a pin without a net,
  // and an unknown pin would otherwise look the same as an unconnected one.
  const bool known = std::ranges::any_of(system.endpoints, [&](const auto& e) { return e.pin_key == pin_key; });
  if (!known) return unavailable(kSystemEndpointUnavailable);
  const std::string* found = system.composition.pin_nets.find(pin_key);
  // A known pin without a net is a success holding an empty optional, not an error.
  if (found == nullptr) return std::optional<std::string>();
  return std::optional<std::string>(*found);
}

SystemCommandResult<const std::filesystem::path*> prepared_definition_path(const project::PreparedSystem& system,
                                                                           std::string_view definition_id) {
  const project::PreparedChildDefinition* child = child_of(system, definition_id);
  if (child == nullptr) return unavailable(kPreparedDefinitionUnavailable);
  return &child->project_path;
}

SystemCommandResult<const design::PreparedDesign*> find_prepared_definition(
    const project::PreparedSystem& system, std::string_view definition_id) {
  const project::PreparedChildDefinition* child = child_of(system, definition_id);
  if (child == nullptr) return unavailable(kPreparedDefinitionUnavailable);
  return &child->design;
}

// The result points into members, so that vector must stay alive and must not reallocate while the
// result is in use.
std::vector<const prjmbd::PrjMbdMember*> system_design_members(const std::vector<prjmbd::PrjMbdMember>& members) {
  std::vector<const prjmbd::PrjMbdMember*> chosen;
  for (const prjmbd::PrjMbdMember& member : members) {
    if (member.visible &&
        (member.kind == prjmbd::PrjMbdMemberKind::system_design || member.kind == prjmbd::PrjMbdMemberKind::assembly)) {
      chosen.push_back(&member);
    }
  }
  return chosen;
}

}  // namespace norvex::multiboard::system
