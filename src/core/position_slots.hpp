#pragma once

// An open-addressed table of positions into a list the caller keeps: each slot holds a
// position and the lower half of its key's hash (its tag), so a lookup reads one short run of
// slots and compares keys only on a matching tag. The slot index is taken from the tag's low
// bits, so a growing table refiles every position by the tag it stored and reads no key nor
// the owner's list. Used where node-based maps keyed by texts or ids cost a node and several
// scattered reads per lookup. At most half full; positions below 2^32 - 1. The table is never
// walked: what its owner lists comes from the owner's own list, in that list's order, so
// nothing depends on hash order. The try_ forms leave the table unchanged when memory is
// refused, for owners that answer refusal with an error of their own.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/fallible_alloc.hpp"

namespace norvex::core {

// A hash with its bits spread, for the slot index and the tag.
inline std::uint64_t spread_hash(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

class PositionSlots {
 public:
  std::size_t size() const { return count_; }

  // Room for this many keys without growing.
  void reserve(std::size_t keys) {
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, keys * 2));
    if (wanted > slots_.size()) refile(std::vector<Slot>(wanted));
  }

  // The stored position whose key is_key(position) accepts, among those of this hash.
  template <class IsKey>
  std::optional<std::size_t> find(std::uint64_t hash, IsKey is_key) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[slot_for(hash, is_key)];
    if (slot.position_plus_one == 0) return std::nullopt;
    return slot.position_plus_one - 1;
  }

  // The stored position of the key, or `position` entered for it: (position, entered now).
  template <class IsKey>
  std::pair<std::size_t, bool> insert(std::uint64_t hash, std::size_t position, IsKey is_key) {
    if (slots_.empty()) refile(std::vector<Slot>(16));
    const std::size_t i = slot_for(hash, is_key);
    if (slots_[i].position_plus_one != 0) return {slots_[i].position_plus_one - 1, false};
    slots_[i] = {static_cast<std::uint32_t>(position + 1), tag_of(hash)};
    if (++count_ * 2 > slots_.size()) refile(std::vector<Slot>(slots_.size() * 2));
    return {position, true};
  }

  // As insert, growing first, so that refused memory leaves the table as it was: nothing then.
  template <class IsKey>
  std::optional<std::pair<std::size_t, bool>> try_insert(std::uint64_t hash, std::size_t position, IsKey is_key) {
    if ((count_ + 1) * 2 > slots_.size() && !try_grow(std::max<std::size_t>(16, slots_.size() * 2))) {
      return std::nullopt;
    }
    const std::size_t i = slot_for(hash, is_key);
    if (slots_[i].position_plus_one != 0) return std::pair{std::size_t{slots_[i].position_plus_one} - 1, false};
    slots_[i] = {static_cast<std::uint32_t>(position + 1), tag_of(hash)};
    ++count_;
    return std::pair{position, true};
  }

 private:
  struct Slot {
    std::uint32_t position_plus_one = 0;  // 0: empty
    std::uint32_t tag = 0;                // the lower half of the key's hash
  };

  static std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }

  template <class IsKey>
  std::size_t slot_for(std::uint64_t hash, IsKey& is_key) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.position_plus_one == 0) return i;
      if (slot.tag == tag && is_key(std::size_t{slot.position_plus_one} - 1)) return i;
    }
  }

  bool try_grow(std::size_t slot_count) {
    std::vector<Slot> slots;
    if (!platform::try_reserve(slots, slot_count)) return false;
    slots.resize(slot_count);
    refile(std::move(slots));
    return true;
  }

  // Every stored slot moved to its place in `slots`, found from its tag alone.
  void refile(std::vector<Slot> slots) {
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.position_plus_one == 0) continue;
      std::size_t i = slot.tag & mask;
      while (slots[i].position_plus_one != 0) i = (i + 1) & mask;
      slots[i] = slot;
    }
    slots_ = std::move(slots);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace norvex::core
