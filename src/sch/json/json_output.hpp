#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/checked_arithmetic.hpp"
#include "core/checked_reserve.hpp"
#include "core/json.hpp"
#include "core/json_writer.hpp"

namespace norvex::sch::json {

// Number values of an interop JSON tree, in the forms every product writes (core::JsonNumber):
// a double keeps its shortest round-trip digits, plain when the exponent of the first significant
// digit lies in -5..15 (an integral value keeps ".0"), in exponent notation otherwise (1e+16,
// 1.5e-7); a double that is not finite becomes null.
inline core::JsonValue json_unsigned(std::uint64_t value) { return core::JsonValue::unsigned_integer(value); }
inline core::JsonValue json_signed(std::int64_t value) { return core::JsonValue::integer(value); }
inline core::JsonValue json_double(double value) { return core::JsonValue::floating(value); }

// The sink of the measuring pass: it stores no bytes, only what has been accepted so far and
// what the latest write would have reached.
class InteropJsonByteCounter {
 public:
  static constexpr std::string_view kLimitText = "JSON output exceeds the reviewed byte limit";

  explicit InteropJsonByteCounter(std::uint64_t limit) : limit_(limit) {}

  // Accepts n more bytes, or fails (with kLimitText) when they would pass the limit.
  std::expected<void, std::string_view> write(std::uint64_t n) {
    attempted_ = core::saturating_add(committed_, n);
    if (attempted_ > limit_) {
      exceeded_ = true;
      return std::unexpected(kLimitText);
    }
    committed_ = attempted_;
    return {};
  }
  // As a sink of the writer: the piece's bytes, false once they would pass the limit.
  bool write(std::string_view piece) { return write(piece.size()).has_value(); }

  std::uint64_t committed() const { return committed_; }
  std::uint64_t attempted() const { return attempted_; }
  bool exceeded() const { return exceeded_; }

 private:
  std::uint64_t committed_ = 0;
  std::uint64_t attempted_ = 0;
  std::uint64_t limit_;
  bool exceeded_ = false;
};

// The sink of a document written in one pass under a byte limit: pieces are appended until one
// would pass the limit; from then on nothing more is kept, and the counter tells what the refused
// write would have reached. Every write is taken all the same, so that the writers go on to the
// end of the document and read each record they show: one that cannot be shown is reported
// whether or not the output has passed its limit.
//
// The pieces go to the string through a small buffer of their own: a long document's many short
// pieces then cost a copy each rather than a call into the string. Where a piece is cut is where
// the limit refuses it, so the writers hand pieces over joined only where they all fit in the
// room the limit leaves (has_room), and one by one as they cut them elsewhere. The string holds
// what is kept once flush() is called, which the owner does before it reads the string or the
// counter's committed bytes.
class BoundedJsonOutput {
 public:
  static constexpr bool kJoinsPiecesWithinRoom = true;

  BoundedJsonOutput(std::string& out, std::uint64_t limit) : out_(out), counter_(limit), limit_(limit), room_(limit) {}
  BoundedJsonOutput(const BoundedJsonOutput&) = delete;
  BoundedJsonOutput& operator=(const BoundedJsonOutput&) = delete;

  [[gnu::always_inline]] bool write(std::string_view piece) {
    if (piece.size() <= kBufferBytes - used_ && piece.size() <= room_) [[likely]] {
      core::copy_piece(buffer_ + used_, piece.data(), piece.size());
      used_ += piece.size();
      room_ -= piece.size();
    } else {
      write_beyond_buffer(piece);
    }
    return true;
  }
  // Whether pieces `bytes` long together are all kept, however they are cut.
  bool has_room(std::size_t bytes) const { return bytes <= room_; }
  // Pieces the writers joined where has_room() said they fit; as many calls to write() elsewhere.
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined(Pieces... pieces) {
    const std::size_t total = (std::size_t{0} + ... + pieces.size());
    if (total > kBufferBytes - used_ || total > room_) [[unlikely]] return (write(pieces) && ...);
    char* at = buffer_ + used_;
    ((core::copy_piece(at, pieces.data(), pieces.size()), at += pieces.size()), ...);
    used_ += total;
    room_ -= total;
    return true;
  }
  // The buffered bytes reach the string, and the counter counts them.
  void flush() {
    if (used_ == 0) return;
    counter_.write(used_);
    out_.append(buffer_, used_);
    used_ = 0;
  }
  // The bytes kept so far, flushed or not.
  std::uint64_t size() const { return out_.size() + used_; }
  // Whether a write has been refused, and after flush() what was kept and what the refused
  // write would have reached.
  const InteropJsonByteCounter& counter() const { return counter_; }

  // Makes room for `part_written` of the output's items having given what it holds so far:
  // the rest at the same rate and a tenth more, within the limit. The output then grows in
  // place rather than being copied at every doubling.
  void reserve_at_rate(double part_written) {
    if (part_written <= 0 || part_written >= 1 || counter_.exceeded()) return;
    const double expected = static_cast<double>(size()) / part_written * 1.1;
    core::reserve_bounded(out_, static_cast<std::size_t>(std::min(expected, static_cast<double>(limit_))));
  }

 private:
  static constexpr std::size_t kBufferBytes = 4096;

  // A piece past the buffer's room or the limit's, or any once one has been refused.
  [[gnu::noinline]] void write_beyond_buffer(std::string_view piece) {
    if (counter_.exceeded()) return;
    flush();
    if (piece.size() <= room_ && piece.size() <= kBufferBytes) {
      std::memcpy(buffer_, piece.data(), piece.size());
      used_ = piece.size();
      room_ -= piece.size();
      return;
    }
    // Counted at once: refused past the limit, else appended whole.
    if (!counter_.write(piece.size())) {
      room_ = 0;
      return;
    }
    room_ -= piece.size();
    out_.append(piece);
  }

  std::string& out_;
  InteropJsonByteCounter counter_;
  std::uint64_t limit_;
  std::uint64_t room_;  // what the limit leaves, the buffered bytes counted
  std::size_t used_ = 0;
  char buffer_[kBufferBytes];
};

struct JsonOutputTooLarge {
  std::uint64_t attempted = 0;  // the count the first refused write would have reached
  std::uint64_t limit = 0;
};

// Pretty-prints the tree (two-space indentation, no final newline) after measuring it against
// the byte limit; the output buffer is reserved once at the measured size.
std::expected<std::string, JsonOutputTooLarge> render_pretty_json_bounded(const core::JsonValue& value,
                                                                          std::uint64_t limit);

}  // namespace norvex::sch::json
