#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "sch/schdoc/object_handle.hpp"

namespace norvex::design::source {

// A set of object handles, asked of nearly every record by every stage of a compile. The
// handles a set holds are nearly always one document's, whose serials the reader gives from 1
// up without gaps, so they are kept as one bit per serial and a lookup is a single load. A
// handle of another document, or one whose serial lies beyond kDenseSerials, is kept in a hash
// set beside the bits. Where a handle is kept depends only on the handle and on the document of
// the first handle kept as a bit, so a handle is looked for in one place only.
class HandleSet {
 public:
  using ObjectHandle = sch::schdoc::ObjectHandle;
  using value_type = ObjectHandle;
  using size_type = std::size_t;

  // The bits are grown to the largest serial held, up to this many (512 KiB of bits).
  static constexpr std::uint64_t kDenseSerials = std::uint64_t{1} << 22;

  HandleSet() = default;
  HandleSet(std::initializer_list<ObjectHandle> handles) {
    for (const ObjectHandle& handle : handles) insert(handle);
  }

  bool contains(const ObjectHandle& handle) const {
    if (held_as_bit(handle)) {
      const std::uint64_t word = handle.serial >> 6;
      return word < bits_.size() && ((bits_[word] >> (handle.serial & 63)) & 1) != 0;
    }
    return !others_.empty() && others_.contains(handle);
  }

  // Adds the handle; true when it was not held yet.
  bool insert(const ObjectHandle& handle) {
    if (!has_document_ && handle.serial < kDenseSerials) {
      document_ = handle.document_id;
      has_document_ = true;
    }
    if (!held_as_bit(handle)) return others_.insert(handle).second;
    const std::uint64_t word = handle.serial >> 6;
    if (word >= bits_.size()) bits_.resize(std::bit_ceil(static_cast<std::size_t>(word) + 1), 0);
    const std::uint64_t bit = std::uint64_t{1} << (handle.serial & 63);
    if ((bits_[word] & bit) != 0) return false;
    bits_[word] |= bit;
    ++bit_count_;
    return true;
  }

  size_type size() const { return bit_count_ + others_.size(); }
  bool empty() const { return size() == 0; }
  // Room is taken as handles come: their serials, not their number, say how many bits they need.
  void reserve(size_type) {}
  size_type max_size() const { return others_.max_size(); }

 private:
  bool held_as_bit(const ObjectHandle& handle) const {
    return has_document_ && handle.document_id == document_ && handle.serial < kDenseSerials;
  }

  bool has_document_ = false;
  std::uint64_t document_ = 0;
  std::vector<std::uint64_t> bits_;
  size_type bit_count_ = 0;
  std::unordered_set<ObjectHandle, sch::schdoc::ObjectHandleHash> others_;
};

}  // namespace norvex::design::source
