#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/position_slots.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::components_parts {

// Case-folded parameter names to positions, held flat: the keys' texts back to back in one
// buffer and an open table of their entries, so a component's names cost a few lists rather than
// a node and a text each. Never walked, so nothing depends on its order.
class ParameterKeyMap {
 public:
  using size_type = std::size_t;

  // The position stored for the key, or none.
  std::optional<std::size_t> find(std::string_view key) const {
    const auto entry = slots_.find(key_hash(key), [&](std::size_t e) { return key_at(e) == key; });
    if (!entry) return std::nullopt;
    return entries_[*entry].position;
  }
  // Stores `position` for the key unless one is stored already: whether it was stored now.
  bool insert(std::string_view key, std::size_t position) { return place(key, position).second; }
  // The same with the position the key holds after it: (that position, stored now), one search
  // for a caller that would else look the key up first.
  std::pair<std::size_t, bool> find_or_insert(std::string_view key, std::size_t position) {
    const auto [entry, entered] = place(key, position);
    return {entries_[entry].position, entered};
  }
  // Stores `position` for the key, in place of one stored before.
  void insert_or_assign(std::string_view key, std::size_t position) {
    const auto [entry, entered] = place(key, position);
    if (!entered) entries_[entry].position = position;
  }
  // Room for this many keys, their texts at a short name's length each.
  void reserve(std::size_t keys) {
    if (keys == 0) return;
    core::reserve_bounded(entries_, keys);
    core::reserve_bounded(texts_, keys * kKeyBytesPerName);
    core::reserve_bounded(slots_, keys);
  }
  std::size_t size() const { return entries_.size(); }
  std::size_t max_size() const { return entries_.max_size(); }

 private:
  // Room a short name's key takes in the key texts.
  static constexpr std::size_t kKeyBytesPerName = 16;

  struct Entry {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t position = 0;
  };
  static std::uint64_t key_hash(std::string_view key) { return core::spread_hash(core::hash_bytes(key)); }
  std::string_view key_at(std::size_t entry) const {
    return std::string_view(texts_).substr(entries_[entry].offset, entries_[entry].length);
  }
  // The entry of the key, entered now with `position` when it has none: (entry, entered now).
  std::pair<std::size_t, bool> place(std::string_view key, std::size_t position) {
    const std::uint64_t hash = key_hash(key);
    const auto is_key = [&](std::size_t e) { return key_at(e) == key; };
    if (const auto entry = slots_.find(hash, is_key)) return {*entry, false};
    // A refused allocation below ends the caller's step, so the map is not read again after one.
    entries_.push_back({texts_.size(), key.size(), position});
    texts_.append(key);
    slots_.insert(hash, entries_.size() - 1, is_key);
    return {entries_.size() - 1, true};
  }

  std::string texts_;
  std::vector<Entry> entries_;
  core::PositionSlots slots_;
};

}  // namespace norvex::design::internal::components_parts
