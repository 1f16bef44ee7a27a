#include "design/prepared_parent_interface/flat_net_membership.hpp"

#include <iterator>
#include <string_view>

namespace norvex::design::prepared_parent_interface {

namespace {

// The indexes point into the partitions' own sets and keys, so nothing is copied; equal sets
// and equal keys meet by their contents.
struct ByContents {
  template <class T>
  bool operator()(const T* a, const T* b) const {
    return *a < *b;
  }
};

template <class Index>
void add_shared(const Index& index, std::set<std::string, std::less<>>& conflicts) {
  for (const auto& [key, nets] : index) {
    if (nets.size() > 1) conflicts.insert(nets.begin(), nets.end());
  }
}

}  // namespace

void resolve_flat_net_membership(FlatNetPartitions& partitions, std::vector<std::string>& issues) {
  std::map<const std::set<TerminalKey>*, std::vector<std::string_view>, ByContents> by_partition;
  std::map<const TerminalKey*, std::vector<std::string_view>, ByContents> by_member;
  for (const auto& [net, keys] : partitions) {
    by_partition[&keys].push_back(net);
    for (const TerminalKey& key : keys) by_member[&key].push_back(net);
  }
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
