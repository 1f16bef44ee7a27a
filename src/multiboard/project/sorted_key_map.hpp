#pragma once

// A map from key texts to values kept as one vector in ascending byte order of the keys, for
// the system records that map hundreds of thousands of pin and net keys: a node map spends an
// allocation and a tree walk per entry, where this one is built once from entries in order and
// searched by bisection. It reads like an ordered map (find gives an iterator whose entry has
// `first` and `second`, and begin to end walks the keys in order); records built by hand set or
// drop single entries in place.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/sorted_name_map.hpp"

namespace norvex::multiboard::project {

template <class Value>
class SortedKeyMap {
 public:
  using Entry = std::pair<std::string, Value>;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  using iterator = typename std::vector<Entry>::iterator;

  SortedKeyMap() = default;

  // A key given more than once keeps the value given last, as repeated assignment would.
  // Entries already in order (what the builders give) are only checked, not sorted.
  static SortedKeyMap from_entries(std::vector<Entry> entries) {
    core::sort_by_name_keeping_last(entries, [](const Entry& entry) -> std::string_view { return entry.first; });
    SortedKeyMap map;
    map.entries_ = std::move(entries);
    return map;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  const_iterator find(std::string_view key) const {
    const auto at = lower_bound(key);
    return at != entries_.end() && at->first == key ? at : entries_.end();
  }
  bool contains(std::string_view key) const { return find(key) != end(); }

  // The value of the key, entered in its place with a default value when absent.
  Value& operator[](std::string_view key) {
    const auto at = lower_bound(key);
    if (at != entries_.end() && at->first == key) return entries_[static_cast<std::size_t>(at - entries_.begin())].second;
    return entries_.insert(entries_.begin() + (at - entries_.cbegin()), Entry{std::string(key), Value{}})->second;
  }
  // How many entries went: 0 or 1.
  std::size_t erase(std::string_view key) {
    const auto found = find(key);
    if (found == end()) return 0;
    entries_.erase(found);
    return 1;
  }

  bool operator==(const SortedKeyMap&) const = default;

 private:
  const_iterator lower_bound(std::string_view key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), key,
                            [](const Entry& e, std::string_view k) { return std::string_view(e.first) < k; });
  }

  std::vector<Entry> entries_;
};

}  // namespace norvex::multiboard::project
