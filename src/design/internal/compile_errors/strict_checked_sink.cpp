/*
 * Gathers written pieces in a buffer and feeds them, a chunk at a time, to a strict JSON stream
 * and, when one is given, to a copy. Short pieces join the buffer inline while inline_room_ lasts;
 * the others come to write_through(), which enforces the ceiling, grows or drains the buffer and
 * measures the room again. Faults of the JSON do not stop the writing: finish() drains what is
 * left and gives the verdict, so it comes last.
 */
#include "design/internal/compile_errors/strict_checked_sink.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "design/internal/project/strict_json_limits.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::design::internal::compile_errors {

StrictCheckedSink::StrictCheckedSink(const project::ContractLimits& limits, platform::StagedOutputFile* copy)
    : limits_(limits), stream_(project::strict_json_limits(limits)), copy_(copy) {}

bool StrictCheckedSink::check(std::string_view bytes) {
  if (!stream_.write(bytes)) return false;
  // A copy that fails keeps its own failure, told when it is published.
  if (copy_ != nullptr) (void)copy_->write(bytes);
  return true;
}

void StrictCheckedSink::measure_inline_room() {
  // pending_ can stay above kChunk after a failed check, so it is clamped to keep the unsigned
  // subtraction from wrapping.
  const std::size_t room = std::min(capacity_ - pending_, kChunk - std::min(pending_, kChunk));
  const std::uint64_t below_ceiling = limits_.max_input_bytes - size();
  // The inline test is a strict less-than, hence the added one: with a ceiling of 5 and 3 bytes
  // taken, 2 remain, and a room of 3 admits a two-byte piece.
  inline_room_ = below_ceiling < room ? static_cast<std::size_t>(below_ceiling) + 1 : room;
}

bool StrictCheckedSink::write_through(std::string_view piece) {
  if (size() + piece.size() > limits_.max_input_bytes) {
    exceeded_ = true;
    return fail(kLimitExceeded);
  }
  if (piece.size() >= kChunk) {
    // A long piece is checked where it stands rather than copied.
    const bool checked = check_pending() && check(piece);
    if (checked) checked_ += piece.size();
    measure_inline_room();
    return checked || fail(kAllocationFailed);
  }
  if (capacity_ - pending_ < piece.size()) {
    const std::size_t needed = pending_ + piece.size();
    // The buffer holds less than two chunks.
    const std::size_t grown = std::max<std::size_t>({2 * capacity_, needed, 256});
    // A first piece of 10 bytes gets a buffer of 256.
    const std::size_t size = std::max<std::size_t>(needed, std::min<std::size_t>(grown, 2 * kChunk));
    std::unique_ptr<char[]> larger;
    if (!platform::try_allocating([&] { larger = std::make_unique_for_overwrite<char[]>(size); })) {
      return fail(kAllocationFailed);
    }
    if (pending_ > 0) std::memcpy(larger.get(), buffer_.get(), pending_);
    buffer_ = std::move(larger);
    capacity_ = size;
  }
  std::char_traits<char>::copy(buffer_.get() + pending_, piece.data(), piece.size());
  pending_ += piece.size();
  const bool checked = pending_ < kChunk || check_pending();
  measure_inline_room();
  return checked || fail(kAllocationFailed);
}

bool StrictCheckedSink::check_pending() {
  if (!check(std::string_view(buffer_.get(), pending_))) return false;
  // Moving the count from pending_ to checked_ leaves size() unchanged.
  checked_ += pending_;
  pending_ = 0;
  return true;
}

project::ContractResult<void> StrictCheckedSink::finish() {
  // Memory refused for the last chunk's token or keys fails as the whole-text check does.
  if (!check_pending()) throw std::bad_alloc();
  return project::finish_strict_json(stream_, limits_);
}

}  // namespace norvex::design::internal::compile_errors
