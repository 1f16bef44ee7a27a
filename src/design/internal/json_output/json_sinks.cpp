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
  const std::uint64_t total = bytes_.size() + piece.size();
  if (total > limit_) {
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  if (bytes_.capacity() - bytes_.size() < piece.size()) {
    const std::uint64_t grown = std::max<std::uint64_t>({2 * static_cast<std::uint64_t>(bytes_.capacity()), total, 8});
    // Never more than the limit: the buffer cannot hold more.
    if (!platform::try_reserve(bytes_, std::min(grown, limit_))) return fail(kAllocationFailed);
  }
  bytes_.append(piece);
  room_ = static_cast<std::size_t>(
      std::min<std::uint64_t>(bytes_.capacity() - bytes_.size(), limit_ - bytes_.size()));
  return true;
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
    count_ = limit_ == kMax ? limit_ : limit_ + 1;
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  count_ += n;
  return true;
}

}  // namespace norvex::design::internal::json_output
