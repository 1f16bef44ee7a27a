#include "design/prepared_parent_interface/flat_net_membership.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace norvex::design::prepared_parent_interface {

namespace {

// Every (value, net) pair in one list, ordered by the value's contents and then by net order, so
// that the nets sharing a value stand next to each other; the values point into the partitions'
// own sets and keys, so nothing is copied and no node is made per key.
template <class T>
using NetsBy = std::vector<std::pair<const T*, std::string_view>>;

template <class T>
void sort_by_contents(NetsBy<T>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
}

template <class T>
void add_shared(const NetsBy<T>& entries, std::set<std::string, std::less<>>& conflicts) {
  for (auto run = entries.begin(); run != entries.end();) {
    auto end = std::next(run);
    while (end != entries.end() && !(*run->first < *end->first)) ++end;
    if (std::distance(run, end) > 1) {
      for (auto at = run; at != end; ++at) conflicts.emplace(at->second);
    }
    run = end;
  }
}

}  // namespace

void resolve_flat_net_membership(FlatNetPartitions& partitions, std::vector<std::string>& issues) {
  NetsBy<std::set<TerminalKey>> by_partition;
  NetsBy<TerminalKey> by_member;
  std::size_t members = 0;
  for (const auto& entry : partitions) members += entry.second.size();
  by_partition.reserve(partitions.size());
  by_member.reserve(members);
  for (const auto& [net, keys] : partitions) {
    by_partition.emplace_back(&keys, net);
    for (const TerminalKey& key : keys) by_member.emplace_back(&key, net);
  }
  sort_by_contents(by_member);
  sort_by_contents(by_partition);
  // Owned copies: the ids they name are erased from the partitions below.
  std::set<std::string, std::less<>> conflicts;
  add_shared(by_member, conflicts);
  add_shared(by_partition, conflicts);
  if (conflicts.empty()) return;
  issues.emplace_back("terminal belongs to multiple flat nets or duplicate flat partition");
  for (auto at = partitions.begin(); at != partitions.end();) {
    at = conflicts.contains(at->first) ? partitions.erase(at) : std::next(at);
  }
}

}  // namespace norvex::design::prepared_parent_interface
