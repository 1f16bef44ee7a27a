#include "design/compile_errors/strict_checked_sink.hpp"

#include <algorithm>
#include <new>

#include "design/project/strict_json_limits.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::design::compile_errors {

StrictCheckedSink::StrictCheckedSink(const project::ContractLimits& limits, bool keep_text)
    : limits_(limits), stream_(project::strict_json_limits(limits)), keep_(keep_text) {}

bool StrictCheckedSink::write(std::string_view piece) {
  if (size_ + piece.size() > limits_.max_input_bytes) {
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  if (!keep_ && piece.size() >= kChunk) {
    // A long piece is checked where it stands rather than copied.
    if (!check_pending() || !stream_.write(piece)) return fail(kAllocationFailed);
    size_ += piece.size();
    return true;
  }
  if (text_.capacity() - text_.size() < piece.size()) {
    const std::uint64_t needed = text_.size() + piece.size();
    const std::uint64_t grown = std::max<std::uint64_t>({2 * static_cast<std::uint64_t>(text_.capacity()), needed, 256});
    // A kept text grows as the limited buffer does, never past the ceiling; the unkept one holds
    // less than two chunks.
    const std::uint64_t room =
        keep_ ? std::min(grown, limits_.max_input_bytes) : std::max<std::uint64_t>(needed, std::min<std::uint64_t>(grown, 2 * kChunk));
    if (!platform::try_reserve(text_, room)) return fail(kAllocationFailed);
  }
  text_.append(piece);
  size_ += piece.size();
  if (text_.size() - checked_ >= kChunk && !check_pending()) return fail(kAllocationFailed);
  return true;
}

bool StrictCheckedSink::check_pending() {
  if (!stream_.write(std::string_view(text_).substr(checked_))) return false;
  if (keep_) {
    checked_ = text_.size();
  } else {
    text_.clear();
  }
  return true;
}

project::ContractResult<void> StrictCheckedSink::finish() {
  // Memory refused for the last chunk's token or keys fails as the whole-text check does.
  if (!check_pending()) throw std::bad_alloc();
  return project::finish_strict_json(stream_, limits_);
}

}  // namespace norvex::design::compile_errors
