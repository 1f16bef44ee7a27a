#include "multiboard/netlist/closure.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"
#include "multiboard/netlist/grouped_members.hpp"
#include "multiboard/project/object_id_table.hpp"
#include "multiboard/project/position_slots.hpp"

namespace norvex::multiboard::netlist {

namespace {

using project::ChildNetFacts;
using project::ChildNetKey;
using project::ClosedNet;
using project::NetGraphLink;
using project::NetGraphPin;
using project::NetNameCandidate;
using project::PositionSlots;
using mbsdoc::ObjectId;

constexpr std::size_t kNone = GroupedMembers::kNoGroup;

std::uint64_t combine(std::uint64_t seed, std::string_view text) { return core::WordHash{}({seed, core::hash_bytes(text)}); }

std::uint64_t id_hash(const ObjectId& id) { return project::ObjectIdTable::hash_of(id.scope, id.id_path); }

// A keyed pin's join: the key's three parts are the join's module, member path and net key.
bool same_key(const project::ChildNetJoin& a, const project::ChildNetJoin& b) {
  return a.module_id == b.module_id && *a.member_path == *b.member_path && *a.net_key == *b.net_key;
}

std::uint64_t key_hash(const project::ChildNetJoin& join) {
  return combine(combine(id_hash(join.module_id), *join.member_path), *join.net_key);
}

std::uint64_t candidate_hash(const NetNameCandidate& candidate) {
  core::WordHasher hasher;
  hasher.add(candidate.origin.index());
  hasher.add(core::hash_bytes(candidate.name));
  if (const auto* link = std::get_if<NetNameCandidate::Link>(&candidate.origin)) {
    hasher.add(id_hash(link->id));
    hasher.add(link->name_flag);
  } else if (const auto* pin = std::get_if<NetNameCandidate::Pin>(&candidate.origin)) {
    hasher.add(id_hash(pin->id));
  } else if (const auto* child = std::get_if<NetNameCandidate::ChildNet>(&candidate.origin)) {
    hasher.add(core::hash_bytes(child->label));
    hasher.add(core::hash_bytes(child->net_key));
  } else {
    const auto& source = std::get<NetNameCandidate::NameSource>(candidate.origin);
    for (const std::string* text : {&source.label, &source.document, &source.object_id}) hasher.add(core::hash_bytes(*text));
    hasher.add(static_cast<std::uint64_t>(source.kind));
  }
  return hasher.finish();
}

// The name candidates of the net being filled, each kept once. Repeats are found among this
// net's own candidates only, so what is read stays small and close: a short list is scanned by
// hash, and only a net of many candidates gets a table of its own. A table shared by all nets
// grew with the system and turned every lookup into a cache miss.
class NetCandidates {
 public:
  void start(ClosedNet& net) {
    net_ = &net;
    hashes_.clear();
    if (indexed_) {
      index_ = PositionSlots();
      indexed_ = false;
    }
  }

  void add(NetNameCandidate candidate) {
    const std::uint64_t hash = candidate_hash(candidate);
    std::vector<NetNameCandidate>& names = net_->names;
    const auto is_key = [&](std::size_t at) { return hashes_[at] == hash && names[at] == candidate; };
    if (indexed_) {
      if (!index_.insert(hash, hashes_.size(), is_key).second) return;
    } else {
      for (std::size_t at = 0; at < hashes_.size(); ++at) {
        if (is_key(at)) return;
      }
    }
    hashes_.push_back(hash);
    names.push_back(std::move(candidate));
    // The table, once a net outgrows the scanned list, holds every kept candidate, this one too.
    if (!indexed_ && hashes_.size() > kScanned) {
      core::reserve_bounded(index_, hashes_.size() * 2);
      for (std::size_t at = 0; at < hashes_.size(); ++at) index_.insert(hashes_[at], at, [](std::size_t) { return false; });
      indexed_ = true;
    }
  }

 private:
  static constexpr std::size_t kScanned = 16;
  ClosedNet* net_ = nullptr;
  std::vector<std::uint64_t> hashes_;
  PositionSlots index_;
  bool indexed_ = false;
};

// Optional texts laid out back to back, each reached by its row.
class PackedNames {
 public:
  void push_back(const std::optional<std::string>& text) {
    rows_.push_back({bytes_.size(), text ? text->size() : 0, text.has_value()});
    if (text) bytes_ += *text;
  }
  std::optional<std::string_view> operator[](std::size_t row) const {
    const Row& at = rows_[row];
    if (!at.present) return std::nullopt;
    return std::string_view(bytes_).substr(at.begin, at.size);
  }

 private:
  struct Row {
    std::size_t begin = 0;
    std::size_t size = 0;
    bool present = false;
  };
  std::string bytes_;
  std::vector<Row> rows_;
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

  // 1. Facts by (label, net key); a later one replaces an earlier, so they are entered from the
  // last and the first entered of a pair stays.
  const auto facts_hash = [](std::string_view label, std::string_view net_key) { return combine(combine(0, label), net_key); };
  PositionSlots facts_index;
  core::reserve_bounded(facts_index, child_nets.size());
  for (std::size_t i = child_nets.size(); i-- > 0;) {
    const ChildNetFacts& facts = child_nets[i];
    facts_index.insert(
        facts_hash(facts.label, facts.net_key), i,
        [&](std::size_t at) { return child_nets[at].label == facts.label && child_nets[at].net_key == facts.net_key; });
  }

  // 2. Every pin's id is entered first, in pin order, so that later steps reach a pin's class
  // through its index instead of a lookup of its id. A class exists only for ids a link or a
  // board-net key enters; the others are marked so.
  project::ObjectIdUnionFind sets;
  core::reserve_bounded(sets, pins.size());
  std::vector<std::size_t> position_of_pin(pins.size());
  for (std::size_t i = 0; i < pins.size(); ++i) position_of_pin[i] = sets.position_of(pins[i].pin_id);
  std::vector<char> entered(pins.size(), 0);
  const auto enter = [&](std::size_t position) {
    if (position < entered.size()) entered[position] = 1;
  };

  // 3. Links; the position of each link's first pin is kept for step 6.
  std::vector<std::size_t> first_of_link(links.size(), kNone);
  for (std::size_t l = 0; l < links.size(); ++l) {
    const std::vector<ObjectId>& members = links[l].members;
    if (members.empty()) continue;
    std::size_t previous = sets.position_of(members[0]);
    enter(previous);
    first_of_link[l] = previous;
    for (std::size_t i = 1; i < members.size(); ++i) {
      const std::size_t next = sets.position_of(members[i]);
      enter(next);
      sets.join_positions(previous, next);
      previous = next;
    }
  }

  // 4. Shared board nets: each keyed pin joins the first pin of its key, its representative.
  // A key is named by its representative's pin index from here on.
  std::vector<const project::ChildNetJoin*> joins(pins.size(), nullptr);
  std::vector<std::size_t> representative(pins.size(), kNone);
  PositionSlots representatives;
  core::reserve_bounded(representatives, pins.size());
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const auto& join = pins[i].child_join;
    if (!join || join->unresolved || !join->net_name || !join->member_path || !join->net_key) continue;
    joins[i] = &*join;
    const auto [first, fresh] =
        representatives.insert(key_hash(*join), i, [&](std::size_t at) { return same_key(*joins[at], *join); });
    representative[i] = first;
    enter(position_of_pin[i]);
    enter(position_of_pin[first]);
    sets.join_positions(position_of_pin[i], position_of_pin[first]);
  }

  // 5. Groups of pins, in the order of their first pin; a class is found by its root's position.
  std::size_t group_count = 0;
  std::vector<std::size_t> group_of_root(sets.size(), kNone);
  std::vector<std::size_t> group_of_pin(pins.size(), kNone);
  for (std::size_t i = 0; i < pins.size(); ++i) {
    if (!entered[position_of_pin[i]]) continue;
    std::size_t& group = group_of_root[sets.root(position_of_pin[i])];
    if (group == kNone) group = group_count++;
    group_of_pin[i] = group;
  }
  // 6.
  std::vector<std::size_t> group_of_link(links.size(), kNone);
  for (std::size_t l = 0; l < links.size(); ++l) {
    if (first_of_link[l] != kNone) group_of_link[l] = group_of_root[sets.root(first_of_link[l])];
  }
  const GroupedMembers group_pins(group_of_pin, group_count);
  const GroupedMembers group_links(group_of_link, group_count);

  // 7, 8. A net's pins and links lie far apart in their lists (a cable's pins, one per module),
  // so the rows are read once each, in their own order, and what a net takes from them is
  // written to the net: the pins and links, in row order within each net, the board nets of its
  // pins at their first pin, and the candidate names of its links and pins, laid out back to
  // back so that naming each net reads only this compact copy.
  nets.resize(group_count);
  for (std::size_t g = 0; g < group_count; ++g) {
    nets[g].index = g;
    core::reserve_bounded(nets[g].pins, group_pins.of(g).size());
    core::reserve_bounded(nets[g].links, group_links.of(g).size());
  }
  PackedNames pin_names;
  std::vector<std::size_t> key_seen_in(pins.size(), kNone);
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const std::size_t g = group_of_pin[i];
    pin_names.push_back(g == kNone ? std::nullopt : pins[i].snapshot_name);
    if (g == kNone) continue;
    ClosedNet& net = nets[g];
    net.pins.push_back(pins[i].pin_id);
    if (joins[i] == nullptr || key_seen_in[representative[i]] == g) continue;
    key_seen_in[representative[i]] = g;
    net.child_net_keys.push_back(ChildNetKey{joins[i]->module_id, *joins[i]->member_path, *joins[i]->net_key});
  }
  PackedNames link_names;
  std::vector<std::uint8_t> link_flags(links.size(), 0);
  for (std::size_t l = 0; l < links.size(); ++l) {
    const std::size_t g = group_of_link[l];
    link_names.push_back(g == kNone ? std::nullopt : links[l].name);
    if (g == kNone) continue;
    link_flags[l] = links[l].name_flag;
    nets[g].links.push_back(links[l].id);
  }

  NetCandidates names;
  for (std::size_t g = 0; g < group_count; ++g) {
    ClosedNet& net = nets[g];
    names.start(net);
    const std::span<const std::size_t> net_pins = group_pins.of(g);
    const std::span<const std::size_t> net_links = group_links.of(g);
    for (std::size_t k = 0; k < net_links.size(); ++k) {
      if (const auto name = link_names[net_links[k]]) {
        names.add({std::string(*name), NetNameCandidate::Link{net.links[k], link_flags[net_links[k]]}});
      }
    }
    for (std::size_t k = 0; k < net_pins.size(); ++k) {
      if (const auto name = pin_names[net_pins[k]]) names.add({std::string(*name), NetNameCandidate::Pin{net.pins[k]}});
    }
    for (std::size_t k = 0; k < net.child_net_keys.size(); ++k) {
      const ChildNetKey& key = net.child_net_keys[k];
      const auto found = facts_index.find(facts_hash(key.project, key.net_key), [&](std::size_t at) {
        return child_nets[at].label == key.project && child_nets[at].net_key == key.net_key;
      });
      if (!found) continue;
      const ChildNetFacts& facts = child_nets[*found];
      names.add({facts.net_name, NetNameCandidate::ChildNet{facts.label, facts.net_key}});
      for (const project::NetNameSource& source : facts.name_sources) {
        names.add({source.name, NetNameCandidate::NameSource{facts.label, source.document, source.object_id, source.kind}});
      }
    }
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
