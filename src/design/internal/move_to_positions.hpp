#pragma once

// Rows put into an order worked out on their positions (a sort of positions rather than of the
// rows, which are dear to move) are moved there in one pass.

#include <cstddef>
#include <span>
#include <utility>

namespace norvex::design::internal {

// Moves every item to its place: `positions[k]` is where the item that belongs at k stands now,
// and the positions are a permutation. Each cycle of the permutation is walked once, its first
// item held aside, so that every item moves once; `positions` is left as the identity.
template <class T>
void move_to_positions(std::span<T> items, std::span<std::size_t> positions) {
  for (std::size_t start = 0; start < positions.size(); ++start) {
    if (positions[start] == start) continue;
    T held = std::move(items[start]);
    std::size_t place = start;
    while (positions[place] != start) {
      const std::size_t from = positions[place];
      items[place] = std::move(items[from]);
      positions[place] = place;
      place = from;
    }
    items[place] = std::move(held);
    positions[place] = place;
  }
}

}  // namespace norvex::design::internal
