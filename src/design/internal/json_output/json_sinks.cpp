/*
 * Takes the bytes of written JSON and either keeps them, in a buffer that grows up to a limit or
 * in one reserved up front, or only counts them. A refused piece goes through fail with a fixed
 * reason, and exceeded_ is raised as well when it is the limit that refuses. Counting first gives
 * the length a fixed buffer can then be reserved with.
 */
#include "design/json_documents.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/fallible_alloc.hpp"

namespace norvex::design::internal::json_output {

namespace {
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
}

bool LimitedJsonBuffer::write_through(std::string_view piece) {
  const std::uint64_t total = size_ + piece.size();
  if (total > limit_) {
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  // size_ is what has been written and bytes_.size() the room made, so their difference is free.
  // With 100 bytes full, one more byte and a limit of 256, grown is max(200, 101, 8) = 200.
  if (bytes_.size() - size_ < piece.size()) {
    // Doubling, never past the limit: the buffer cannot hold more.
    const std::uint64_t grown =
        std::min(std::max<std::uint64_t>({2 * static_cast<std::uint64_t>(bytes_.size()), total, 8}), limit_);
    // Only the bytes written are carried over; the new room is left unwritten.
    bytes_.resize(size_);
    if (grown > bytes_.max_size() || !platform::try_allocating([&] {
          bytes_.resize_and_overwrite(static_cast<std::size_t>(grown), [](char*, std::size_t room) { return room; });
        })) {
      return fail(kAllocationFailed);
    }
  }
  core::copy_piece(bytes_.data() + size_, piece.data(), piece.size());
  size_ += piece.size();
  room_ = static_cast<std::size_t>(std::min<std::uint64_t>(bytes_.size() - size_, limit_ - size_));
  return true;
}

void LimitedJsonBuffer::make_room(std::uint64_t bytes) {
  const std::uint64_t wanted = std::min(bytes, limit_);
  if (wanted <= bytes_.size() || wanted > bytes_.max_size()) return;
  std::string grown;
  if (!platform::try_allocating([&] {
        grown.resize_and_overwrite(static_cast<std::size_t>(wanted), [](char*, std::size_t room) { return room; });
      })) {
    // Room made ahead is optional: after a failed allocation the old buffer stays, and a later
    // write grows it.
    return;
  }
  core::copy_piece(grown.data(), bytes_.data(), size_);
  bytes_ = std::move(grown);
  room_ = static_cast<std::size_t>(std::min<std::uint64_t>(bytes_.size() - size_, limit_ - size_));
}

std::expected<JsonByteVec, std::uint64_t> JsonByteVec::with_capacity(std::uint64_t capacity) {
  JsonByteVec buffer;
  if (!platform::try_reserve(buffer.bytes_, capacity)) return std::unexpected(capacity);
  buffer.fixed_ = true;
  buffer.capacity_ = capacity;
  return buffer;
}

bool DesignB0ByteCounter::write(std::string_view piece) {
  const std::uint64_t n = piece.size();
  if (n > kMax - count_) {
    exceeded_ = true;
    return fail(kOverflow);
  }
  if (count_ + n > limit_) {
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  count_ += n;
  return true;
}

bool CompiledDesignByteCounter::write(std::string_view piece) {
  const std::uint64_t n = piece.size();
  if (n > kMax - count_) return fail(kOverflow);
  if (count_ + n > limit_) {
    // The count stops one past the limit however long the piece is: limit 10, 8 counted and 5 more
    // leave 11. Past kMax the sum would wrap to 0.
    count_ = limit_ == kMax ? limit_ : limit_ + 1;
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  count_ += n;
  return true;
}

}  // namespace norvex::design::internal::json_output
