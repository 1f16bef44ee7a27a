#include "design/compile_errors/strict_checked_sink.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "design/project/strict_json_limits.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::design::compile_errors {

StrictCheckedSink::StrictCheckedSink(const project::ContractLimits& limits, platform::StagedOutputFile* copy)
    : limits_(limits), stream_(project::strict_json_limits(limits)), copy_(copy) {}

bool StrictCheckedSink::check(std::string_view bytes) {
  if (!stream_.write(bytes)) return false;
  // A copy that fails keeps its own failure, told when it is published.
  if (copy_ != nullptr) (void)copy_->write(bytes);
  return true;
}

bool StrictCheckedSink::write_through(std::string_view piece) {
  if (size_ + piece.size() > limits_.max_input_bytes) {
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  if (piece.size() >= kChunk) {
    // A long piece is checked where it stands rather than copied.
    if (!check_pending() || !check(piece)) return fail(kAllocationFailed);
    size_ += piece.size();
    return true;
  }
  if (room_ < piece.size()) {
    const std::size_t capacity = pending_ + room_;
    const std::size_t needed = pending_ + piece.size();
    // The buffer holds less than two chunks.
    const std::size_t grown = std::max<std::size_t>({2 * capacity, needed, 256});
    const std::size_t size = std::max<std::size_t>(needed, std::min<std::size_t>(grown, 2 * kChunk));
    std::unique_ptr<char[]> larger;
    if (!platform::try_allocating([&] { larger = std::make_unique_for_overwrite<char[]>(size); })) {
      return fail(kAllocationFailed);
    }
    if (pending_ > 0) std::memcpy(larger.get(), buffer_.get(), pending_);
    buffer_ = std::move(larger);
    room_ = size - pending_;
  }
  std::char_traits<char>::copy(buffer_.get() + pending_, piece.data(), piece.size());
  pending_ += piece.size();
  room_ -= piece.size();
  size_ += piece.size();
  if (pending_ >= kChunk && !check_pending()) return fail(kAllocationFailed);
  return true;
}

bool StrictCheckedSink::check_pending() {
  if (!check(std::string_view(buffer_.get(), pending_))) return false;
  room_ += pending_;
  pending_ = 0;
  return true;
}

project::ContractResult<void> StrictCheckedSink::finish() {
  // Memory refused for the last chunk's token or keys fails as the whole-text check does.
  if (!check_pending()) throw std::bad_alloc();
  return project::finish_strict_json(stream_, limits_);
}

}  // namespace norvex::design::compile_errors
