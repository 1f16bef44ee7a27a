#include "multiboard/netlist/closure.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace norvex::multiboard::netlist {

namespace {

using project::ChildNetFacts;
using project::ChildNetKey;
using project::ClosedNet;
using project::NetGraphLink;
using project::NetGraphPin;
using project::NetNameCandidate;
using mbsdoc::ObjectId;

struct ChildNetKeyHash {
  std::size_t operator()(const ChildNetKey& key) const {
    std::size_t seed = mbsdoc::ObjectIdHash{}(key.module_id);
    seed ^= std::hash<std::string>{}(key.project) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    seed ^= std::hash<std::string>{}(key.net_key) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
  }
};

// (label, net key) as one text; the label never holds a NUL.
std::string facts_key(std::string_view label, std::string_view net_key) {
  std::string key;
  key.reserve(label.size() + 1 + net_key.size());
  key.append(label).push_back('\0');
  key.append(net_key);
  return key;
}

// A candidate's whole identity as one text, so that a net of many pins drops repeats by one
// lookup each rather than by a scan of what it already holds.
std::string candidate_key(const NetNameCandidate& candidate) {
  std::string key = candidate.name;
  key.push_back('\0');
  key.push_back(static_cast<char>('0' + candidate.origin.index()));
  const auto add = [&](std::string_view part) {
    key.push_back('\0');
    key.append(part);
  };
  if (const auto* link = std::get_if<NetNameCandidate::Link>(&candidate.origin)) {
    add(mbsdoc::format_object_id(link->id));
    key.push_back(static_cast<char>(link->name_flag));
  } else if (const auto* pin = std::get_if<NetNameCandidate::Pin>(&candidate.origin)) {
    add(mbsdoc::format_object_id(pin->id));
  } else if (const auto* child = std::get_if<NetNameCandidate::ChildNet>(&candidate.origin)) {
    add(child->label);
    add(child->net_key);
  } else {
    const auto& source = std::get<NetNameCandidate::NameSource>(candidate.origin);
    add(source.label);
    add(source.document);
    add(source.object_id);
    key.push_back(static_cast<char>(source.kind));
  }
  return key;
}

struct CandidateList {
  std::vector<NetNameCandidate>& names;
  std::unordered_set<std::string> seen;
  void add(NetNameCandidate candidate) {
    if (seen.insert(candidate_key(candidate)).second) names.push_back(std::move(candidate));
  }
};

struct Group {
  std::vector<std::size_t> pins;
  std::vector<std::size_t> links;
};

}  // namespace

std::optional<ChildNetKey> child_net_key(const NetGraphPin& pin) {
  if (!pin.child_join) return std::nullopt;
  const project::ChildNetJoin& join = *pin.child_join;
  if (join.unresolved || !join.net_name || !join.member_path || !join.net_key) return std::nullopt;
  return ChildNetKey{join.module_id, *join.member_path, *join.net_key};
}

std::vector<ClosedNet> close_system_nets(std::span<const NetGraphPin> pins, std::span<const NetGraphLink> links,
                                         std::span<const ChildNetFacts> child_nets) {
  std::vector<ClosedNet> nets;
  if (pins.empty()) return nets;

  std::unordered_map<std::string, const ChildNetFacts*> facts_index;
  facts_index.reserve(child_nets.size());
  for (const ChildNetFacts& facts : child_nets) facts_index.insert_or_assign(facts_key(facts.label, facts.net_key), &facts);

  project::ObjectIdUnionFind sets;
  sets.reserve(pins.size());
  for (const NetGraphLink& link : links) {
    if (link.members.size() == 1) sets.join(link.members[0], link.members[0]);
    for (std::size_t i = 1; i < link.members.size(); ++i) sets.join(link.members[i - 1], link.members[i]);
  }

  std::vector<std::optional<ChildNetKey>> keys(pins.size());
  std::unordered_map<ChildNetKey, const ObjectId*, ChildNetKeyHash> representatives;
  representatives.reserve(pins.size());
  for (std::size_t i = 0; i < pins.size(); ++i) {
    keys[i] = child_net_key(pins[i]);
    if (!keys[i]) continue;
    const auto [slot, fresh] = representatives.try_emplace(*keys[i], &pins[i].pin_id);
    sets.join(pins[i].pin_id, *slot->second);
  }

  std::vector<Group> groups;
  std::unordered_map<std::size_t, std::size_t> group_of_root;
  group_of_root.reserve(pins.size());
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const auto position = sets.find_position(pins[i].pin_id);
    if (!position) continue;
    const auto [slot, fresh] = group_of_root.try_emplace(sets.root(*position), groups.size());
    if (fresh) groups.emplace_back();
    groups[slot->second].pins.push_back(i);
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (links[i].members.empty()) continue;
    const auto position = sets.find_position(links[i].members[0]);
    if (!position) continue;
    const auto group = group_of_root.find(sets.root(*position));
    if (group != group_of_root.end()) groups[group->second].links.push_back(i);
  }

  nets.reserve(groups.size());
  for (const Group& group : groups) {
    ClosedNet net;
    net.index = nets.size();
    std::unordered_set<ChildNetKey, ChildNetKeyHash> seen_keys;
    for (const std::size_t i : group.pins) {
      net.pins.push_back(pins[i].pin_id);
      if (keys[i] && seen_keys.insert(*keys[i]).second) net.child_net_keys.push_back(*keys[i]);
    }
    CandidateList names{net.names, {}};
    for (const std::size_t i : group.links) {
      net.links.push_back(links[i].id);
      if (links[i].name) names.add({*links[i].name, NetNameCandidate::Link{links[i].id, links[i].name_flag}});
    }
    for (const std::size_t i : group.pins) {
      if (pins[i].snapshot_name) names.add({*pins[i].snapshot_name, NetNameCandidate::Pin{pins[i].pin_id}});
    }
    for (const ChildNetKey& key : net.child_net_keys) {
      const auto found = facts_index.find(facts_key(key.project, key.net_key));
      if (found == facts_index.end()) continue;
      const ChildNetFacts& facts = *found->second;
      names.add({facts.net_name, NetNameCandidate::ChildNet{facts.label, facts.net_key}});
      for (const project::NetNameSource& source : facts.name_sources) {
        names.add({source.name, NetNameCandidate::NameSource{facts.label, source.document, source.object_id, source.kind}});
      }
    }
    nets.push_back(std::move(net));
  }
  return nets;
}

std::optional<NetMemberKey> net_member_key(const project::SystemEndpoint& endpoint) {
  const auto* terminal = project::endpoint_child_terminal(endpoint);
  const auto* net = project::endpoint_child_net(endpoint);
  if (terminal == nullptr || net == nullptr || !*terminal || !*net) return std::nullopt;
  return NetMemberKey{endpoint.pin_key, **terminal, **net};
}

std::vector<ClosureGroup> next_closure_groups(std::span<const std::string> keys, ClosureGroups& groups) {
  std::vector<ClosureGroup> result;
  for (const std::string& key : keys) {
    const auto found = groups.find(key);
    if (found == groups.end()) continue;
    const std::vector<const project::SystemEndpoint*> members = std::move(found->second);
    groups.erase(found);
    if (members.empty()) continue;
    ClosureGroup group{key, {}};
    std::unordered_set<std::string> seen;
    for (const project::SystemEndpoint* endpoint : members) {
      auto member = net_member_key(*endpoint);
      if (!member) continue;
      std::string text = member->pin_key + '\0' + member->child_terminal + '\0' + member->child_net;
      if (seen.insert(std::move(text)).second) group.members.push_back(std::move(*member));
    }
    result.push_back(std::move(group));
  }
  return result;
}

}  // namespace norvex::multiboard::netlist
