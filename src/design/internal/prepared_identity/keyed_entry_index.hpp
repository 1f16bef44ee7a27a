#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/checked_reserve.hpp"
#include "design/internal/id_index.hpp"

namespace norvex::design::internal::prepared_identity {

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
    core::reserve_bounded(entries_, map.size());
    for (const Entry& entry : map) {
      entries_.push_back(&entry);
      note_length(std::string_view(entry.first).size());
    }
  }

  // The entry of the key, or null.
  const Entry* find(std::string_view key) const {
    const auto found = position(key);
    return found ? entries_[*found] : nullptr;
  }
  // The place of the key's entry in the map's order, or none: for a caller that keeps
  // something of its own per entry in a list in that order.
  std::optional<std::size_t> position(std::string_view key) const {
    if (!has_length(key.size())) return std::nullopt;
    return ids_.find(key);
  }
  const Entry& entry(std::size_t position) const { return *entries_[position]; }

 private:
  // The callers walk every net of a design and look each up here, where only the nets of one
  // scope are keyed: the others' ids are of other lengths (far longer), so a key whose length no
  // entry has is told absent by its size alone, without hashing a text that nothing else reads.
  static constexpr std::size_t kTrackedLengths = 256;

  void note_length(std::size_t length) {
    if (length >= kTrackedLengths) {
      longer_keys_ = true;
      return;
    }
    lengths_[length / 64] |= std::uint64_t{1} << (length % 64);
  }
  bool has_length(std::size_t length) const {
    if (length >= kTrackedLengths) return longer_keys_;
    return (lengths_[length / 64] >> (length % 64) & 1) != 0;
  }

  FirstIdIndex ids_;  // positions in the map's order
  std::vector<const Entry*> entries_;
  std::array<std::uint64_t, kTrackedLengths / 64> lengths_{};  // a bit for each length some key has
  bool longer_keys_ = false;  // some key is kTrackedLengths long or longer
};

}  // namespace norvex::design::internal::prepared_identity
