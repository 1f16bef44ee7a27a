#include "design/prepared_parent_interface/flat_net_membership.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/position_slots.hpp"
#include "design/seeded_hash.hpp"

namespace norvex::design::prepared_parent_interface {

namespace {

std::uint64_t key_hash(const TerminalKey& key) {
  return core::spread_hash(TextViewPairHash{}(TextViewPair{key.component_key, key.pin}));
}

}  // namespace

void resolve_flat_net_membership(FlatNetPartitions& partitions, std::vector<std::string>& issues) {
  // Every pin and every partition is filed once by its hash, its position pointing into the
  // partitions' own keys and sets; meeting one already filed marks both nets, so that every net
  // sharing it is marked whichever comes first. Nothing is sorted and no key is copied.
  struct Member {
    const TerminalKey* key;
    std::size_t net;
  };
  std::vector<const std::set<TerminalKey>*> sets;
  std::vector<std::uint64_t> set_hashes;
  std::vector<Member> members;
  std::size_t member_count = 0;
  for (const auto& entry : partitions) member_count += entry.second.size();
  sets.reserve(partitions.size());
  set_hashes.reserve(partitions.size());
  members.reserve(member_count);
  std::vector<bool> conflicted(partitions.size(), false);

  core::PositionSlots member_slots;
  member_slots.reserve(member_count);
  for (const auto& [net, keys] : partitions) {
    const std::size_t at = sets.size();
    WordHasher set_hasher;
    set_hasher.add(keys.size());
    for (const TerminalKey& key : keys) {
      const std::uint64_t hash = key_hash(key);
      set_hasher.add(hash);
      members.push_back({&key, at});
      const auto [first, added] =
          member_slots.insert(hash, members.size() - 1, [&](std::size_t p) { return *members[p].key == key; });
      if (!added) {
        // A net's keys are distinct, so the pin filed first lies on another net.
        conflicted[members[first].net] = true;
        conflicted[at] = true;
      }
    }
    sets.push_back(&keys);
    set_hashes.push_back(core::spread_hash(set_hasher.finish()));
  }

  core::PositionSlots set_slots;
  set_slots.reserve(sets.size());
  for (std::size_t at = 0; at < sets.size(); ++at) {
    const auto [first, added] = set_slots.insert(set_hashes[at], at, [&](std::size_t p) { return *sets[p] == *sets[at]; });
    if (!added) {
      conflicted[first] = true;
      conflicted[at] = true;
    }
  }

  if (std::find(conflicted.begin(), conflicted.end(), true) == conflicted.end()) return;
  issues.emplace_back("terminal belongs to multiple flat nets or duplicate flat partition");
  std::size_t at = 0;
  for (auto net = partitions.begin(); net != partitions.end(); ++at) {
    net = conflicted[at] ? partitions.erase(net) : std::next(net);
  }
}

}  // namespace norvex::design::prepared_parent_interface
