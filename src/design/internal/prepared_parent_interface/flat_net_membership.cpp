/*
 * Finds conflicting nets through two hash tables, one over single pins and one over whole pin
 * sets: file marks nets as they arrive and resolve erases the marked ones after the last filing.
 * What is filed are iterators and pointers into the caller's map, so its entries must stay in
 * place between the two.
 */
#include "design/internal/prepared_parent_interface/flat_net_membership.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::prepared_parent_interface {

namespace {

std::uint64_t key_hash(const TerminalKey& key) {
  return core::spread_hash(core::TextViewPairHash{}(core::TextViewPair{key.component_key, key.pin}));
}

}  // namespace

void FlatNetMembership::reserve(std::size_t partitions, std::size_t keys) {
  core::reserve_bounded(entries_, partitions);
  core::reserve_bounded(conflicted_, partitions);
  core::reserve_bounded(members_, keys);
  core::reserve_bounded(member_slots_, keys);
  core::reserve_bounded(set_slots_, partitions);
}

void FlatNetMembership::file(FlatNetPartitions::iterator entry, bool inserted) {
  // Assigning over an entry can destroy the keys that members_ points to, so after a replacement
  // nothing filed is compared again and resolve starts afresh.
  if (!inserted) replaced_ = true;
  if (replaced_) return;
  const std::size_t at = entries_.size();
  const std::set<TerminalKey>& keys = entry->second;
  entries_.push_back(entry);
  conflicted_.push_back(false);
  core::WordHasher set_hasher;
  set_hasher.add(keys.size());
  for (const TerminalKey& key : keys) {
    const std::uint64_t hash = key_hash(key);
    set_hasher.add(hash);
    members_.push_back({&key, at});
    // The slot keeps the first filing: with one pin on nets 0, 2 and 3, the second meeting marks 0
    // and 2, the third 0 and 3.
    const auto [first, added] =
        member_slots_.insert(hash, members_.size() - 1, [&](std::size_t p) { return *members_[p].key == key; });
    if (!added) {
      // A net's keys are distinct, so the pin filed first lies on another net.
      conflicted_[members_[first].net] = true;
      conflicted_[at] = true;
    }
  }
  // Equal sets list their keys in the same order and so hash alike; comparing the sets themselves
  // rules out chance collisions.
  const auto [first, added] = set_slots_.insert(core::spread_hash(set_hasher.finish()), at,
                                                [&](std::size_t p) { return entries_[p]->second == keys; });
  if (!added) {
    conflicted_[first] = true;
    conflicted_[at] = true;
  }
}

void FlatNetMembership::resolve(FlatNetPartitions& partitions, std::vector<std::string>& issues) {
  if (replaced_) {
    *this = FlatNetMembership();
    // The refiling passes true for every entry, so it cannot come back to this branch.
    resolve_flat_net_membership(partitions, issues);
    return;
  }
  if (std::find(conflicted_.begin(), conflicted_.end(), true) == conflicted_.end()) return;
  issues.emplace_back("terminal belongs to multiple flat nets or duplicate flat partition");
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    // Erasing one map entry leaves the iterators to the others valid.
    if (conflicted_[at]) partitions.erase(entries_[at]);
  }
}

void resolve_flat_net_membership(FlatNetPartitions& partitions, std::vector<std::string>& issues) {
  FlatNetMembership membership;
  std::size_t member_count = 0;
  for (const auto& entry : partitions) member_count += entry.second.size();
  membership.reserve(partitions.size(), member_count);
  for (auto entry = partitions.begin(); entry != partitions.end(); ++entry) membership.file(entry, true);
  membership.resolve(partitions, issues);
}

}  // namespace norvex::design::internal::prepared_parent_interface
