/*
 * Answers small questions about a prepared System without changing it. The free functions test a
 * join or find a board or connector, and report a miss as a null pointer. SystemNetNames first
 * indexes the closure's names, then resolves the board nets of a System net through that index.
 */
#include "system_nets/system_net_views.hpp"

#include <algorithm>
#include <set>

#include "core/checked_reserve.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/project/system_records.hpp"
#include "multiboard/system/accessors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::system_nets {

using multiboard::project::PreparedChildDefinition;

bool is_exact_join(const multiboard::project::SystemEndpoint& endpoint) {
  // State 0 means a unique association; an ambiguous join fails here even when it has both a
  // terminal and a net.
  return *multiboard::project::endpoint_child_terminal(endpoint) && *multiboard::project::endpoint_child_net(endpoint) &&
         multiboard::project::endpoint_candidate_state(endpoint) == 0;
}

const PreparedChildDefinition* prepared_board(std::span<const PreparedChildDefinition> children,
                                              std::string_view definition_id) {
  const auto found = std::ranges::find(children, definition_id, &PreparedChildDefinition::definition_identity);
  return found == children.end() ? nullptr : &*found;
}

const multiboard::mbsdoc::LogicalComponent* owning_connector(const multiboard::mbsdoc::LogicalGraph& graph,
                                                             const multiboard::mbsdoc::ObjectId& pin_id) {
  // For pin S\\1\\5\\1 the parent is S\\1\\5, which is looked up among the components by its key
  // text.
  const auto owner = multiboard::mbsdoc::parent_object_id(pin_id);
  if (!owner) return nullptr;
  return multiboard::mbsdoc::find_component_by_key(graph, multiboard::mbsdoc::format_object_id(*owner));
}

SystemNetNames::SystemNetNames(const multiboard::project::PreparedSystem& system) : system_(&system) {
  core::reserve_bounded(names_, system.net_graph.child_nets.size());
  for (const auto& facts : system.net_graph.child_nets) {
    // Assigning on a repeated key is what lets the later fact win.
    names_.insert_or_assign({facts.label, facts.net_key}, facts.net_name);
  }
}

multiboard::system::SystemCommandResult<std::vector<std::string_view>> SystemNetNames::of(
    std::string_view system_net_id) const {
  auto board_nets = multiboard::system::find_system_net(*system_, system_net_id);
  if (!board_nets) return platform::forward_error(board_nets);
  std::vector<std::string_view> names;
  std::set<std::string_view> seen;
  for (const auto& key : **board_nets) {
    const auto name = names_.find({key.project, key.net_key});
    // The missing name is tested first, so the end iterator is never read and an unnamed net
    // leaves no mark in seen.
    if (name == names_.end() || !seen.insert(name->second).second) continue;
    names.push_back(name->second);
  }
  return names;
}

}  // namespace norvex::system_nets
