#pragma once

// A map from names to values kept in ascending byte order of the names, as every product writes
// its name-keyed objects. It is built once from its entries (sorted once, never by repeated
// insertion) and looked up by binary search.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::core {

template <class Value>
class SortedNameMap {
 public:
  using Entry = std::pair<std::string, Value>;

  SortedNameMap() = default;

  // A name given more than once keeps the value given last.
  static SortedNameMap from_entries(std::vector<Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    SortedNameMap map;
    for (auto& entry : entries) {
      if (!map.entries_.empty() && map.entries_.back().first == entry.first) {
        map.entries_.back().second = std::move(entry.second);
      } else {
        map.entries_.push_back(std::move(entry));
      }
    }
    return map;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }

  const Value* find(std::string_view name) const {
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                                     [](const Entry& e, std::string_view n) { return e.first < n; });
    return at != entries_.end() && at->first == name ? &at->second : nullptr;
  }

  bool operator==(const SortedNameMap&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace norvex::core
