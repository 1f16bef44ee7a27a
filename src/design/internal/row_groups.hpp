#pragma once

// Rows of a list grouped by a key, for checks and look-ups that ask for every row of one key:
// each group the positions of its rows in row order, every group in one array, found through one
// table of the groups' first rows; a handful of allocations for the whole list rather than two per
// key. The table is only looked up, so no result depends on the hash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/position_slots.hpp"

namespace norvex::design::internal {

template <class Key>
class RowGroups {
 public:
  // key_at(row) gives the key of each of `rows` rows, or none for a row without one.
  template <class KeyAt, class Hash, class Equal>
  void build(std::size_t rows, KeyAt key_at, Hash hash, Equal equal) {
    constexpr std::uint32_t kNoGroup = UINT32_MAX;
    if (rows == 0) return;
    // Room for every row's key, so that the table never grows while a key is entered.
    core::reserve_bounded(slots_, rows);
    std::vector<std::uint32_t> group_of(rows, kNoGroup);
    for (std::size_t row = 0; row < rows; ++row) {
      const std::optional<Key> key = key_at(row);
      if (!key) continue;
      const auto [group, fresh] = slots_.insert(
          core::spread_hash(hash(*key)), keys_.size(), [&](std::size_t g) { return equal(keys_[g], *key); });
      if (fresh) {
        keys_.push_back(*key);
        starts_.push_back(0);
      }
      group_of[row] = static_cast<std::uint32_t>(group);
      ++starts_[group];
    }
    std::uint32_t placed = 0;
    for (std::uint32_t& start : starts_) placed += std::exchange(start, placed);
    starts_.push_back(placed);
    positions_.resize(placed);
    std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t row = 0; row < rows; ++row) {
      if (group_of[row] != kNoGroup) positions_[next[group_of[row]]++] = row;
    }
  }

  // The positions of the rows of `key`, in row order; none when no row has it.
  template <class Hash, class Equal>
  std::span<const std::size_t> find(const Key& key, Hash hash, Equal equal) const {
    const auto group = slots_.find(core::spread_hash(hash(key)), [&](std::size_t g) { return equal(keys_[g], key); });
    if (!group) return {};
    return {positions_.data() + starts_[*group], positions_.data() + starts_[*group + 1]};
  }

 private:
  core::PositionSlots slots_;          // group -> its place among the groups
  std::vector<Key> keys_;              // each group's key
  std::vector<std::uint32_t> starts_;  // each group's first place in `positions_`, and the end
  std::vector<std::size_t> positions_;
};

}  // namespace norvex::design::internal
