#include "multiboard/system/composition.hpp"

#include <algorithm>
#include <compare>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/running_count.hpp"
#include "core/seeded_hash.hpp"
#include "multiboard/project/object_id_table.hpp"
#include "multiboard/project/position_slots.hpp"
#include "multiboard/project/system_identity.hpp"
#include "multiboard/project/system_records.hpp"
#include "platform/forward_error.hpp"

namespace norvex::multiboard::system {

namespace {

using design::StructuralDefinition;
using design::StructuralGraphC0;
using design::StructuralChildNetMember;
using design::StructuralInstance;
using design::StructuralMember;
using design::StructuralNet;
using project::ChildNetKey;
using project::ObjectId;

using core::saturating_add;

struct BoardCounts {
  std::uint64_t definitions = 0;
  std::uint64_t instances = 0;
  std::uint64_t terminals = 0;
  std::uint64_t nets = 0;
  std::uint64_t members = 0;
};

using PairView = std::pair<std::string_view, std::string_view>;  // instance id, child net id
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::uint64_t text_hash(std::string_view text) { return core::hash_bytes(text); }

std::uint64_t pair_hash(const PairView& pair) { return core::WordHash{}({text_hash(pair.first), text_hash(pair.second)}); }

std::uint64_t key_hash(const ChildNetKey& key) {
  const std::uint64_t words[] = {project::ObjectIdTable::hash_of(key.module_id.scope, key.module_id.id_path),
                                 text_hash(key.project), text_hash(key.net_key)};
  return core::hash_words(words);
}

// A group's pairs are gathered as they come and put in order once, when its net is made: most
// groups hold one pair, and an ordered set per group costs a node and its traffic for each.
struct Group {
  std::vector<PairView> pairs;
};

void put_in_order(std::vector<PairView>& pairs) {
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

// Into one text reused from net to net: it is only digested.
void write_pair_key_text(const std::vector<PairView>& pairs, std::string& text) {
  std::size_t size = 2;
  for (const auto& [instance, net] : pairs) size += instance.size() + net.size() + 10;
  text.clear();
  core::reserve_bounded(text, size);
  text += '[';
  bool first = true;
  for (const auto& [instance, net] : pairs) {
    if (!first) text += ", ";
    first = false;
    text += "('";
    text += instance;
    text += "', '";
    text += net;
    text += "')";
  }
  text += ']';
}

// The first sixteen bytes of a text as two numbers that order as the bytes do, the missing ones
// zero: where two prefixes differ they order as the texts do, and only ties read the texts.
struct TextPrefix {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  explicit TextPrefix(std::string_view text) {
    for (std::size_t i = 0; i < 16 && i < text.size(); ++i) {
      const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(text[i]));
      (i < 8 ? high : low) |= byte << (8 * (7 - i % 8));
    }
  }
  auto operator<=>(const TextPrefix&) const = default;
};

// The bytes all keys share at their start, so that the prefixes below begin where keys differ.
std::size_t common_prefix_size(std::span<const std::string_view> keys) {
  if (keys.empty()) return 0;
  std::size_t size = keys.front().size();
  for (const std::string_view key : keys) {
    size = std::min(size, key.size());
    size = static_cast<std::size_t>(std::mismatch(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(size), keys.front().begin()).first -
                                    key.begin());
  }
  return size;
}

// A sorted map filled from rows in the order a loop of assignments would see them: the last row
// of each key wins. The rows are put in key order once and the entries laid out in that order.
// The keys are views into texts laid out back to back, and the map's own keys and values are
// made only when they are laid out, in key order: made earlier, each would be read again long
// after it was written, somewhere in a heap far larger than the cache. The sort compares inline
// prefixes taken after the bytes every key shares, so only ties read the texts; the texts the
// next entries read are fetched ahead.
template <class Value, class PrefetchValue, class MakeValue>
core::SortedNameMap<Value> fill_in_key_order(std::span<const std::string_view> keys, PrefetchValue prefetch_value,
                                               MakeValue make_value) {
  struct Entry {
    TextPrefix prefix;
    std::size_t row;
  };
  const std::size_t shared = common_prefix_size(keys);
  std::vector<Entry> order;
  core::reserve_bounded(order, keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order.push_back({TextPrefix(keys[i].substr(shared)), i});
  std::sort(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int compared = keys[a.row].compare(keys[b.row]);
    return compared < 0 || (compared == 0 && a.row < b.row);
  });
  std::vector<typename core::SortedNameMap<Value>::Entry> entries;
  core::reserve_bounded(entries, order.size());
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + kAhead < order.size()) {
      __builtin_prefetch(keys[order[k + kAhead].row].data());
      prefetch_value(order[k + kAhead].row);
    }
    const std::string_view key = keys[order[k].row];
    if (k + 1 < order.size() && order[k + 1].prefix == order[k].prefix && keys[order[k + 1].row] == key) continue;
    entries.emplace_back(std::string(key), make_value(order[k].row));
  }
  return core::SortedNameMap<Value>::from_entries(std::move(entries));
}

// Texts laid out back to back, each reached by its position.
class PackedTexts {
 public:
  void push_back(std::string_view text) {
    bytes_ += text;
    ends_.push_back(bytes_.size());
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  void reserve(std::size_t texts, std::size_t bytes) {
    core::reserve_bounded(ends_, texts);
    core::reserve_bounded(bytes_, bytes);
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

}  // namespace

SystemCommandResult<void> composition_room_refused() { return check_composition_limit(1, 0, kCompositionRoomRefused); }

SystemCommandResult<void> check_composition_limit(std::uint64_t count, std::uint64_t limit, std::string_view message) {
  if (count <= limit) return {};
  return std::unexpected(SystemCommandError{SystemCommandError::Graph{design::GraphContractError::framing(
      design::SchematicContractError::make("collection_limit", "/definitions", message))}});
}

namespace {

// What the composition will hold, counted from the boards before anything is built.
struct CompositionCounts {
  BoardCounts total;
  std::uint64_t expanded_nets = 0;
};

SystemCommandResult<CompositionCounts> checked_composition_counts(std::span<const ComposedBoard> boards,
                                                                  std::span<const project::SystemInstance> instances) {
  // 1. Counts, read from the boards before anything is built.
  std::vector<BoardCounts> per_board(boards.size());
  BoardCounts total;
  total.definitions = 1;
  total.instances = instances.size();
  for (std::size_t b = 0; b < boards.size(); ++b) {
    BoardCounts& counts = per_board[b];
    for (const StructuralDefinition& definition : boards[b].graph->definitions) {
      ++counts.definitions;
      counts.instances += definition.instances.size();
      counts.terminals += definition.terminals.size();
      counts.nets += definition.nets.size();
      for (const StructuralNet& net : definition.nets) counts.members += net.members.size();
    }
    total.definitions += counts.definitions;
    total.instances += counts.instances;
    total.terminals += counts.terminals;
    total.nets += counts.nets;
    total.members += counts.members;
  }
  std::uint64_t expanded_terminals = 0;
  std::uint64_t expanded_nets = 0;
  for (const project::SystemInstance& instance : instances) {
    expanded_terminals = saturating_add(expanded_terminals, per_board[instance.child_index].terminals);
    expanded_nets = saturating_add(expanded_nets, per_board[instance.child_index].nets);
  }
  const std::uint64_t members = saturating_add(total.members, expanded_nets);

  // 2. The limits, in their order.
  const std::pair<std::uint64_t, std::pair<std::uint64_t, std::string_view>> checks[] = {
      {total.definitions, {kCompositionDefinitionLimit, "definition count exceeds hierarchy limit"}},
      {total.instances, {kCompositionInstanceLimit, "instances count exceeds limit"}},
      {total.terminals, {kCompositionTerminalLimit, "terminals count exceeds limit"}},
      {total.nets, {kCompositionNetLimit, "nets count exceeds limit"}},
      {expanded_terminals, {kCompositionTerminalLimit, "expanded terminals count exceeds limit"}},
      {expanded_nets, {kCompositionNetLimit, "expanded nets count exceeds limit"}},
      {members, {kCompositionMemberLimit, "members count exceeds limit"}},
  };
  for (const auto& [count, limit] : checks) {
    if (auto checked = check_composition_limit(count, limit.first, limit.second); !checked) {
      return platform::forward_error(checked);
    }
  }
  return CompositionCounts{total, expanded_nets};
}

// A pair of instance and board net an endpoint binds, with the union-find position of the
// first pin bound to it.
struct PairRecord {
  PairView pair;
  std::size_t pin = 0;
};

// Every board net no record holds is a system net of its own.
void add_unrecorded_board_nets(std::span<const ComposedBoard> boards,
                               std::span<const project::SystemInstance> instances,
                               std::span<const PairRecord> records, const project::PositionSlots& record_of_pair,
                               std::vector<Group>& groups) {
  for (const project::SystemInstance& instance : instances) {
    const ComposedBoard& board = boards[instance.child_index];
    for (const StructuralDefinition& definition : board.graph->definitions) {
      if (definition.id != board.definition_id) continue;
      for (const StructuralNet& net : definition.nets) {
        const PairView pair{instance.id, net.id};
        if (record_of_pair.find(pair_hash(pair), [&](std::size_t at) { return records[at].pair == pair; })) continue;
        groups.push_back({{pair}});
      }
    }
  }
}

}  // namespace

SystemCommandResult<project::SystemComposition> compose_boards(const project::SystemNetGraph& net_graph,
                                                               std::span<const ComposedBoard> boards,
                                                               std::span<const project::SystemInstance> instances,
                                                               std::span<const project::SystemEndpoint> endpoints,
                                                               std::vector<std::string> gaps) {
  auto counted = checked_composition_counts(boards, instances);
  if (!counted) return platform::forward_error(counted);
  const BoardCounts& total = counted->total;
  const std::uint64_t expanded_nets = counted->expanded_nets;

  // 3. Linked objects in one class. The pins' ids are entered first, in pin order, so that a
  // pin reaches its class through its index; the positions below the pins' count are pins.
  const std::span<const project::NetGraphPin> pins = net_graph.pins;
  project::ObjectIdUnionFind sets;
  core::reserve_bounded(sets, pins.size());
  std::vector<std::size_t> position_of_pin(pins.size());
  for (std::size_t i = 0; i < pins.size(); ++i) position_of_pin[i] = sets.position_of(pins[i].pin_id);
  const std::size_t pin_positions = sets.size();
  for (const project::NetGraphLink& link : net_graph.links) {
    for (std::size_t k = 0; k + 1 < link.members.size(); ++k) sets.join(link.members[k], link.members[k + 1]);
  }
  // 4. Pins by key text; a later pin of the same key replaces the earlier, so the pins are
  // entered from the last and the first entered of a key stays. Pins of one scope whose ids
  // each took a position of their own in step 3 have texts of their own too (a scope's texts
  // are its id paths written out), and then each endpoint usually finds its pin by row (step
  // 5): the table is built only for an endpoint that does not.
  PackedTexts pin_texts;
  pin_texts.reserve(pins.size(), 0);
  for (const project::NetGraphPin& pin : pins) pin_texts.push_back(mbsdoc::object_id_key_text(pin.pin_id));
  const auto pin_text = [&](std::size_t i) { return pin_texts[i]; };
  project::PositionSlots pin_index;
  bool pin_index_built = false;
  bool pin_keys_unique = true;
  const auto build_pin_index = [&] {
    core::reserve_bounded(pin_index, pins.size());
    for (std::size_t i = pins.size(); i-- > 0;) {
      const std::string_view text = pin_text(i);
      pin_keys_unique =
          pin_index.insert(text_hash(text), i, [&](std::size_t at) { return pin_text(at) == text; }).second &&
          pin_keys_unique;
    }
    pin_index_built = true;
  };
  const bool one_scope =
      std::ranges::all_of(pins, [&](const project::NetGraphPin& pin) { return pin.pin_id.scope == pins.front().pin_id.scope; });
  if (pin_positions != pins.size() || !one_scope) build_pin_index();
  // 5. Every bound endpoint joins its pin to the first pin bound to the same board net.
  std::vector<PairRecord> records;
  if (auto room = reserve_composition_rows(records, endpoints.size()); !room) return platform::forward_error(room);
  project::PositionSlots record_of_pair;
  core::reserve_bounded(record_of_pair, endpoints.size());
  // The endpoints are built pin by pin, so endpoint e is usually pin e's: when no pin key
  // repeats, a pin of the endpoint's key is the pin of that key, read by row instead of looked up.
  const auto pin_of_endpoint = [&](std::size_t e, std::string_view key) -> std::optional<std::size_t> {
    if (pin_keys_unique && e < pins.size() && pin_text(e) == key) return e;
    if (!pin_index_built) build_pin_index();
    return pin_index.find(text_hash(key), [&](std::size_t at) { return pin_text(at) == key; });
  };
  for (std::size_t e = 0; e < endpoints.size(); ++e) {
    const project::SystemEndpoint& endpoint = endpoints[e];
    const std::optional<std::string>& child_net = *project::endpoint_child_net(endpoint);
    if (!endpoint.instance_id || !*project::endpoint_child_terminal(endpoint) || !child_net) continue;
    const auto pin = pin_of_endpoint(e, endpoint.pin_key);
    if (!pin) continue;
    const PairView pair{*endpoint.instance_id, *child_net};
    const std::uint64_t hash = pair_hash(pair);
    const auto found = record_of_pair.find(hash, [&](std::size_t at) { return records[at].pair == pair; });
    const std::size_t position = position_of_pin[*pin];
    if (!found) {
      records.push_back({pair, position});
      record_of_pair.insert(hash, records.size() - 1, [](std::size_t) { return false; });
    }
    sets.join_positions(records[found.value_or(records.size() - 1)].pin, position);
  }
  // 6. One group per class, in the order of each class's first record; a class is found by the
  // union-find position of its root.
  std::vector<Group> groups;
  std::vector<std::size_t> group_of_root(sets.size(), kNone);
  if (auto room = reserve_composition_rows(groups, records.size()); !room) return platform::forward_error(room);
  for (const PairRecord& record : records) {
    const std::size_t root = sets.root(record.pin);
    if (group_of_root[root] == kNone) {
      group_of_root[root] = groups.size();
      groups.push_back({});
    }
    groups[group_of_root[root]].pairs.push_back(record.pair);
  }
  // 7, 8. Every board net no record holds is a system net of its own.
  add_unrecorded_board_nets(boards, instances, records, record_of_pair, groups);
  // 9.
  if (auto checked = check_composition_limit(saturating_add(groups.size(), expanded_nets), kCompositionNetLimit,
                                             "expanded nets count exceeds limit");
      !checked) {
    return platform::forward_error(checked);
  }

  // 10. The board nets of each joined group: every closure net adds its board nets to the
  // groups of its net-graph pins' roots, in closure-net order. One pass over the closure nets
  // instead of one per group; each (group, board net) is kept once, at its first occurrence.
  std::vector<std::vector<ChildNetKey>> board_nets(groups.size());
  struct Kept {
    std::size_t group;
    const ChildNetKey* key;
  };
  std::vector<Kept> kept;
  project::PositionSlots kept_index;
  std::vector<std::size_t> reached;
  for (const project::ClosedNet& closed : net_graph.nets) {
    reached.clear();
    for (const ObjectId& object : closed.pins) {
      const auto position = sets.find_position(object);
      if (!position || *position >= pin_positions) continue;
      const std::size_t group = group_of_root[sets.root(*position)];
      if (group == kNone || std::ranges::find(reached, group) != reached.end()) continue;
      reached.push_back(group);
    }
    for (const std::size_t group : reached) {
      for (const ChildNetKey& key : closed.child_net_keys) {
        const std::uint64_t hash = core::WordHash{}({key_hash(key), group});
        const auto [at, entered] = kept_index.insert(
            hash, kept.size(), [&](std::size_t at) { return kept[at].group == group && *kept[at].key == key; });
        if (!entered) continue;
        kept.push_back({group, &key});
        board_nets[group].push_back(key);
      }
    }
  }

  project::SystemComposition composition;
  StructuralDefinition system_definition;
  system_definition.id = "system";
  if (auto room = reserve_composition_rows(system_definition.instances, instances.size()); !room) {
    return platform::forward_error(room);
  }
  for (const project::SystemInstance& instance : instances) {
    system_definition.instances.push_back(
        StructuralInstance{instance.id, std::string(boards[instance.child_index].definition_id)});
  }
  if (auto room = reserve_composition_rows(system_definition.nets, groups.size()); !room) {
    return platform::forward_error(room);
  }
  PackedTexts net_ids;
  net_ids.reserve(groups.size(), groups.size() * 36);
  std::string key_text;
  for (Group& group : groups) {
    put_in_order(group.pairs);
    StructuralNet net;
    write_pair_key_text(group.pairs, key_text);
    net.id = project::system_identity_uuid("net", key_text);
    net_ids.push_back(net.id);
    if (auto room = reserve_composition_rows(net.members, group.pairs.size()); !room) {
      return platform::forward_error(room);
    }
    for (const auto& [instance, child_net] : group.pairs) {
      net.members.push_back(StructuralMember{StructuralChildNetMember{std::string(instance), std::string(child_net)}});
    }
    system_definition.nets.push_back(std::move(net));
  }
  std::vector<std::string_view> keys;
  if (auto room = reserve_composition_rows(keys, std::max(groups.size(), pins.size())); !room) {
    return platform::forward_error(room);
  }
  for (std::size_t g = 0; g < groups.size(); ++g) keys.push_back(net_ids[g]);
  composition.net_board_nets = fill_in_key_order<std::vector<ChildNetKey>>(
      keys, [&](std::size_t g) { __builtin_prefetch(&board_nets[g]); }, [&](std::size_t g) { return std::move(board_nets[g]); });
  // 11. The system net of every pin whose class became a net; the last of one key wins. Only the
  // groups of step 6 have a root, so a root with a group is a class that became a net.
  keys.clear();
  std::vector<std::size_t> net_of_row;
  if (auto room = reserve_composition_rows(net_of_row, pins.size()); !room) return platform::forward_error(room);
  if (pin_keys_unique) composition.pin_net_positions.assign(pins.size(), project::SystemComposition::kNoSystemNet);
  for (std::size_t i = 0; i < pins.size(); ++i) {
    const std::size_t group = group_of_root[sets.root(position_of_pin[i])];
    if (group == kNone) continue;
    keys.push_back(pin_text(i));
    net_of_row.push_back(group);
    if (pin_keys_unique) composition.pin_net_positions[i] = static_cast<std::uint32_t>(group);
  }
  composition.pin_nets = fill_in_key_order<std::string>(
      keys, [&](std::size_t row) { __builtin_prefetch(net_ids[net_of_row[row]].data()); },
      [&](std::size_t row) { return std::string(net_ids[net_of_row[row]]); });

  StructuralGraphC0& graph = composition.structural_graph;
  graph.root_definition_ref = "system";
  if (auto room = reserve_composition_rows(graph.definitions, total.definitions); !room) {
    return platform::forward_error(room);
  }
  graph.definitions.push_back(std::move(system_definition));
  for (const ComposedBoard& board : boards) {
    graph.definitions.insert(graph.definitions.end(), board.graph->definitions.begin(), board.graph->definitions.end());
  }
  graph.gaps = std::move(gaps);
  return composition;
}

SystemCommandResult<project::SystemComposition> compose_system(const project::SystemNetGraph& net_graph,
                                                               std::span<const project::PreparedChildDefinition> children,
                                                               std::span<const project::SystemInstance> instances,
                                                               std::span<const project::SystemEndpoint> endpoints,
                                                               std::vector<std::string> gaps) {
  std::vector<ComposedBoard> boards;
  if (auto room = reserve_composition_rows(boards, children.size()); !room) return platform::forward_error(room);
  for (const project::PreparedChildDefinition& child : children) {
    boards.push_back({child.definition_identity, &child.design.structural_graph.graph()});
  }
  return compose_boards(net_graph, boards, instances, endpoints, std::move(gaps));
}

}  // namespace norvex::multiboard::system
