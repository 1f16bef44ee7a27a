#include "design/compile_errors/strict_checked_sink.hpp"

#include <algorithm>
#include <new>

#include "design/project/strict_json_limits.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::compile_errors {

StrictCheckedSink::StrictCheckedSink(const project::ContractLimits& limits)
    : limits_(limits), stream_(project::strict_json_limits(limits)) {}

bool StrictCheckedSink::write(std::string_view piece) {
  if (size_ + piece.size() > limits_.max_input_bytes) {
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  if (piece.size() >= kChunk) {
    // A long piece is checked where it stands rather than copied.
    if (!check_pending() || !stream_.write(piece)) return fail(kAllocationFailed);
    size_ += piece.size();
    return true;
  }
  if (text_.capacity() - text_.size() < piece.size()) {
    const std::uint64_t needed = text_.size() + piece.size();
    // The buffer holds less than two chunks.
    const std::uint64_t grown = std::max<std::uint64_t>({2 * static_cast<std::uint64_t>(text_.capacity()), needed, 256});
    if (!platform::try_reserve(text_, std::max<std::uint64_t>(needed, std::min<std::uint64_t>(grown, 2 * kChunk)))) {
      return fail(kAllocationFailed);
    }
  }
  text_.append(piece);
  size_ += piece.size();
  if (text_.size() >= kChunk && !check_pending()) return fail(kAllocationFailed);
  return true;
}

bool StrictCheckedSink::check_pending() {
  if (!stream_.write(text_)) return false;
  text_.clear();
  return true;
}

project::ContractResult<void> StrictCheckedSink::finish() {
  // Memory refused for the last chunk's token or keys fails as the whole-text check does.
  if (!check_pending()) throw std::bad_alloc();
  return project::finish_strict_json(stream_, limits_);
}

}  // namespace norvex::design::compile_errors
