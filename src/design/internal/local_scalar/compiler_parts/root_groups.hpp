#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_scalar::compiler_parts {

// Items grouped by the root of their net, the groups in root order and each group's items in
// the order they were added. Built once from its pairs and then only read: a sorted list keeps a
// sheet of many nets compact where a tree would spend a node per net.
template <class T>
class RootGroups {
 public:
  using value_type = std::pair<ConnectivityPoint, std::vector<T>>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  // The groups of `pairs`, each root once; `resource` names the step's allocation.
  static DesignResult<RootGroups> from_pairs(std::vector<std::pair<ConnectivityPoint, T>> pairs,
                                             std::string_view phase, std::string_view resource) {
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::uint64_t roots = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) roots += k == 0 || !(pairs[k].first == pairs[k - 1].first);
    RootGroups out;
    if (auto room = reserve_items(out.groups_, roots, phase, resource); !room) return platform::forward_error(room);
    // Each group is made at its size, once: grown item by item, a group of n items would take
    // about log n allocations.
    for (std::size_t k = 0; k < pairs.size();) {
      std::size_t end = k + 1;
      while (end < pairs.size() && pairs[end].first == pairs[k].first) ++end;
      std::vector<T>& items = out.groups_.emplace_back(pairs[k].first, std::vector<T>()).second;
      if (auto room = reserve_items(items, end - k, phase, resource); !room) return platform::forward_error(room);
      for (; k < end; ++k) items.push_back(std::move(pairs[k].second));
    }
    return out;
  }

  const_iterator find(const ConnectivityPoint& root) const {
    const auto found = std::lower_bound(groups_.begin(), groups_.end(), root,
                                        [](const value_type& group, const ConnectivityPoint& key) {
                                          return group.first < key;
                                        });
    return found != groups_.end() && found->first == root ? found : groups_.end();
  }
  bool contains(const ConnectivityPoint& root) const { return find(root) != groups_.end(); }
  std::size_t size() const { return groups_.size(); }
  iterator begin() { return groups_.begin(); }
  iterator end() { return groups_.end(); }
  const_iterator begin() const { return groups_.begin(); }
  const_iterator end() const { return groups_.end(); }

 private:
  std::vector<value_type> groups_;
};

}  // namespace norvex::design::internal::local_scalar::compiler_parts
