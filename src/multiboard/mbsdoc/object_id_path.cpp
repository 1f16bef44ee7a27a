/*
 * Moves an id path between its inline array and a heap block, which share a union and are told
 * apart by capacity_ alone: kInlineCount means inline, and blocks are made only for more.
 */
#include "multiboard/mbsdoc/object_id_path.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace norvex::multiboard::mbsdoc {

void ObjectIdPath::reserve(std::size_t count) {
  if (count <= capacity_) return;
  if (count > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("object id path too long");
  std::int32_t* grown = new std::int32_t[count];
  // Copy before heap_ is set, since heap_ overlays the inline ids.
  std::copy(begin(), end(), grown);
  release();
  heap_ = grown;
  capacity_ = static_cast<std::uint32_t>(count);
}

void ObjectIdPath::release() noexcept {
  if (!is_inline()) delete[] heap_;
  capacity_ = kInlineCount;
}

void ObjectIdPath::take(ObjectIdPath& other) noexcept {
  size_ = other.size_;
  if (other.is_inline()) {
    std::copy(other.begin(), other.end(), inline_);
  } else {
    heap_ = other.heap_;
    capacity_ = other.capacity_;
    // Marks the source as inline, so its destructor does not free the block taken here.
    other.capacity_ = kInlineCount;
  }
  other.size_ = 0;
}

}  // namespace norvex::multiboard::mbsdoc
