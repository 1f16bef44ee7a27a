#pragma once

// The netlist closure: the system pins joined by links, and the pins of one module that reach
// one named board net, closed into system nets, each with its pins, links, board nets and every
// name its sources propose. Membership only: no name is chosen and nothing is reported.
// Takes: the pins with their joins, the links and the board nets reached. Gives: the ClosedNets.

#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::netlist {

// The board net a pin joins: present only for a resolved join to a named net with a member
// path and a net key.
std::optional<project::ChildNetKey> child_net_key(const project::NetGraphPin& pin);

std::vector<project::ClosedNet> close_system_nets(std::span<const project::NetGraphPin> pins,
                                                  std::span<const project::NetGraphLink> links,
                                                  std::span<const project::ChildNetFacts> child_nets);

// The member key of an endpoint: the pin with its board terminal and net; none without both.
struct NetMemberKey {
  std::string pin_key;
  std::string child_terminal;
  std::string child_net;
  bool operator==(const NetMemberKey&) const = default;
};
std::optional<NetMemberKey> net_member_key(const project::SystemEndpoint& endpoint);

// Takes the groups named by the keys out of the map one by one, in key order: each becomes the
// member keys of its endpoints, the first of each key kept. Keys with no group, or an empty one,
// are passed over.
struct ClosureGroup {
  std::string key;
  std::vector<NetMemberKey> members;
};
using ClosureGroups = std::unordered_map<std::string, std::vector<const project::SystemEndpoint*>>;
std::vector<ClosureGroup> next_closure_groups(std::span<const std::string> keys, ClosureGroups& groups);

}  // namespace norvex::multiboard::netlist
