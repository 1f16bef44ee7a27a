#pragma once

// The position of the first row carrying each id, so that a look-up by id answers what a scan of
// the list from its start would, in constant time. Built once over a list that does not change
// while the index is used; it holds views of the list's ids.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal {

// Whether two ids read alike. Rows that repeat an id mostly view one shared copy of it, and ids
// of one net share long beginnings, so a view of the same bytes is known alike without reading
// them.
inline bool same_id(std::string_view a, std::string_view b) {
  return (a.data() == b.data() && a.size() == b.size()) || a == b;
}

class FirstIdIndex {
 public:
  FirstIdIndex() = default;

  // `id_of(row)` gives the id of each row of `rows`; a repeated id keeps its first position.
  template <class Rows, class IdOf>
  FirstIdIndex(const Rows& rows, IdOf&& id_of) {
    reserve(std::size(rows));
    std::size_t position = 0;
    for (const auto& row : rows) insert(std::string_view(id_of(row)), position++);
  }

  std::optional<std::size_t> find(std::string_view id) const { return find(id, hash_of(id)); }
  // The same with the id's hash_of given, for a caller looking one id up in several indexes.
  std::optional<std::size_t> find(std::string_view id, std::uint64_t hash) const {
    if (slots_.empty()) return std::nullopt;
    const auto tag = static_cast<std::uint32_t>(hash);
    for (std::size_t at = tag & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[at];
      if (slot.position == kEmpty) return std::nullopt;
      if (slot.tag == tag && same_id(slot.id, id)) return slot.position;
    }
  }
  static std::uint64_t hash_of(std::string_view id) { return core::hash_bytes(id); }
  bool contains(std::string_view id) const { return find(id).has_value(); }
  std::size_t size() const { return size_; }
  // Enters an id at a position unless it has one already.
  // Positions are below 2^32 - 1, as every list of rows is.
  void insert(std::string_view id, std::size_t position) { insert(id, position, hash_of(id)); }
  // The same with the id's hash_of given, for a caller that looks the id up again.
  void insert(std::string_view id, std::size_t position, std::uint64_t hash) {
    if (2 * (size_ + 1) > slots_.size()) grow(size_ + 1);
    place(id, static_cast<std::uint32_t>(hash), static_cast<std::uint32_t>(position));
  }
  // Room for `count` ids, so that inserting them makes no further allocation.
  void reserve(std::size_t count) {
    if (2 * count > slots_.size()) grow(count);
  }

 private:
  // The ids sit in one array, probed in turn from the lower half of their hash, which is never
  // more than half full: a look-up touches a slot or two, and the index makes one allocation
  // per growth rather than one per id. A slot keeps that half of the hash, to compare ids only
  // on a match and to place it again when the array grows.
  struct Slot {
    std::string_view id;
    std::uint32_t position;
    std::uint32_t tag;
  };
  static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

  // Room for `count` ids, the slots a power of two.
  void grow(std::size_t count) {
    std::size_t capacity = std::max<std::size_t>(16, slots_.size());
    while (capacity < 2 * count) capacity *= 2;
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity, Slot{{}, kEmpty, 0}));
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.position != kEmpty) place(slot.id, slot.tag, slot.position);
    }
  }
  void place(std::string_view id, std::uint32_t tag, std::uint32_t position) {
    for (std::size_t at = tag & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[at];
      if (slot.position == kEmpty) {
        slot = {id, position, tag};
        ++size_;
        return;
      }
      if (slot.tag == tag && same_id(slot.id, id)) return;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// The same for a list whose length is known before its ids are entered: found by comparing the
// ids in turn when the list is as short as most nets' lists of terminals, endpoints and items,
// where that costs less than hashing each id and filling an index; a longer list is indexed, so
// that no look-up compares more than a few ids. A caller hashes an id (FirstIdIndex::hash_of)
// only for a list that is indexed.
class ShortFirstIdIndex {
 public:
  static constexpr std::size_t kCompared = 8;

  static bool compared(std::size_t count) { return count <= kCompared; }
  // Whether the list started is indexed: only then are its ids' hashes read.
  bool indexed() const { return !compared(count_); }
  // `id_at(k)` gives the id of the k-th of `count` rows; `hash_at(k)` its FirstIdIndex::hash_of,
  // asked only of a list that is indexed.
  template <class IdAt, class HashAt>
  void build(std::size_t count, IdAt&& id_at, HashAt&& hash_at) {
    start(count);
    for (std::size_t k = 0; k < count; ++k) add(id_at(k), k, compared(count) ? 0 : hash_at(k));
  }
  // The same, row by row, for a list of `count` rows, each added once with its own position:
  // `hash` is the id's FirstIdIndex::hash_of when the list is indexed, and is not read otherwise.
  void start(std::size_t count) {
    count_ = count;
    if (!compared(count)) core::reserve_bounded(index_, count);
  }
  void add(std::string_view id, std::size_t position, std::uint64_t hash) {
    if (!compared(count_)) {
      index_.insert(id, position, hash);
      return;
    }
    ids_.at(added_) = id;
    positions_[added_] = position;
    ++added_;
  }
  // `hash` is the id's FirstIdIndex::hash_of when the list is indexed, and is not read otherwise.
  std::optional<std::size_t> find(std::string_view id, std::uint64_t hash) const {
    if (!compared(count_)) return index_.find(id, hash);
    for (std::size_t k = 0; k < added_; ++k) {
      if (same_id(ids_[k], id)) return positions_[k];
    }
    return std::nullopt;
  }

 private:
  std::size_t count_ = 0;
  std::size_t added_ = 0;
  std::array<std::string_view, kCompared> ids_{};
  std::array<std::size_t, kCompared> positions_{};
  FirstIdIndex index_;
};

// The same for keys made for the look-up (such as the JSON text of a source key): the index
// holds its own copies.
class FirstTextIndex {
 public:
  void reserve(std::size_t n) { positions_.reserve(n); }
  void insert(std::string text, std::size_t position) { positions_.try_emplace(std::move(text), position); }
  std::optional<std::size_t> find(std::string_view text) const {
    const auto found = positions_.find(text);
    if (found == positions_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::unordered_map<std::string, std::size_t, core::StringHash, std::equal_to<>> positions_;
};

// A set of texts that answers whether a text was met before; the texts are its own copies.
class SeenTexts {
 public:
  void reserve(std::size_t n) { texts_.reserve(n); }
  // True when the text is new (and is now held).
  bool insert(std::string_view text) { return texts_.emplace(text).second; }
  bool contains(std::string_view text) const { return texts_.find(text) != texts_.end(); }

 private:
  std::unordered_set<std::string, core::StringHash, std::equal_to<>> texts_;
};

}  // namespace norvex::design::internal
