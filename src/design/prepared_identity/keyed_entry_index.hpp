#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "design/id_index.hpp"

namespace norvex::design::prepared_identity {

// The entries of an ordered map keyed by text found through a hashed index: a look-up hashes the
// key once and compares it with one entry, where the map compares it at every level of its tree
// (net ids share long prefixes, so each of those compares reads far into both texts). The map
// must outlive the index and stay unchanged while it is used. Refused memory is thrown as
// std::bad_alloc, as the containers of its callers throw it.
template <class Map>
class KeyedEntryIndex {
 public:
  using Entry = typename Map::value_type;

  explicit KeyedEntryIndex(const Map& map)
      : ids_(map, [](const Entry& entry) -> std::string_view { return entry.first; }) {
    entries_.reserve(map.size());
    for (const Entry& entry : map) entries_.push_back(&entry);
  }

  // The entry of the key, or null.
  const Entry* find(std::string_view key) const {
    const auto found = ids_.find(key);
    return found ? entries_[*found] : nullptr;
  }

 private:
  FirstIdIndex ids_;  // positions in the map's order
  std::vector<const Entry*> entries_;
};

}  // namespace norvex::design::prepared_identity
