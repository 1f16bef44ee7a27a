#pragma once

// A map from names to values kept in ascending byte order of the names, as every product writes
// its name-keyed objects and as the system records keep hundreds of thousands of pin and net
// keys: a node map spends an allocation and a tree walk per entry, where this one is built once
// from its entries (sorted once, never by repeated insertion) and looked up by binary search.
// Records built by hand set or drop single entries in place.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvex::core {

// Puts entries in ascending byte order of their names (`name_of(entry)`, a string view) and keeps,
// for a name given more than once, the value given last, as repeated assignment would. Sorted and
// merged in the entries' own vector: most lists are built in order, many of one or two entries,
// and need no buffer. Every map kept by name in this order is built through it.
template <class Entry, class NameOf>
void sort_by_name_keeping_last(std::vector<Entry>& entries, NameOf name_of) {
  constexpr std::size_t sort_in_place = 16;
  const auto before = [&](const Entry& a, const Entry& b) { return name_of(a) < name_of(b); };
  if (!std::is_sorted(entries.begin(), entries.end(), before)) {
    if (entries.size() <= sort_in_place) {
      // Insertion: stable, as the sort below, and without its buffer.
      for (std::size_t i = 1; i < entries.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(entries[j], entries[j - 1]); --j) std::swap(entries[j], entries[j - 1]);
      }
    } else {
      std::stable_sort(entries.begin(), entries.end(), before);
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (kept > 0 && name_of(entries[kept - 1]) == name_of(entries[i])) {
      entries[kept - 1].second = std::move(entries[i].second);
    } else {
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  }
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
}

template <class Value>
class SortedNameMap {
 public:
  using Entry = std::pair<std::string, Value>;

  SortedNameMap() = default;

  // A name given more than once keeps the value given last.
  static SortedNameMap from_entries(std::vector<Entry> entries) {
    sort_by_name_keeping_last(entries, [](const Entry& entry) -> std::string_view { return entry.first; });
    SortedNameMap map;
    map.entries_ = std::move(entries);
    return map;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }

  const Value* find(std::string_view name) const {
    const auto at = lower_bound(name);
    return at != entries_.end() && at->first == name ? &at->second : nullptr;
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // The value of the name, entered in its place with a default value when absent.
  Value& operator[](std::string_view name) {
    const auto at = lower_bound(name);
    if (at != entries_.end() && at->first == name) return entries_[static_cast<std::size_t>(at - entries_.begin())].second;
    return entries_.insert(entries_.begin() + (at - entries_.cbegin()), Entry{std::string(name), Value{}})->second;
  }
  // How many entries went: 0 or 1.
  std::size_t erase(std::string_view name) {
    const auto at = lower_bound(name);
    if (at == entries_.end() || at->first != name) return 0;
    entries_.erase(at);
    return 1;
  }

  bool operator==(const SortedNameMap&) const = default;

 private:
  typename std::vector<Entry>::const_iterator lower_bound(std::string_view name) const {
    return std::lower_bound(entries_.begin(), entries_.end(), name,
                            [](const Entry& e, std::string_view n) { return std::string_view(e.first) < n; });
  }

  std::vector<Entry> entries_;
};

}  // namespace norvex::core
