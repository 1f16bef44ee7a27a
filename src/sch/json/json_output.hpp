#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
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
// The pieces go to the string through the buffered string sink: a long document's many short
// pieces then cost a copy each rather than a call into the string. Where a piece is cut is where
// the limit refuses it, so the writers hand pieces over joined only where they all fit in the
// room the limit leaves (has_room), and one by one as they cut them elsewhere. The string holds
// what is kept once flush() is called, which the owner does before it reads the string or the
// counter's committed bytes.
class BoundedJsonOutput {
 public:
  static constexpr bool kJoinsPiecesWithinRoom = true;

  BoundedJsonOutput(std::string& out, std::uint64_t limit) : out_(out), sink_(out), counter_(limit), limit_(limit), room_(limit) {}
  BoundedJsonOutput(const BoundedJsonOutput&) = delete;
  BoundedJsonOutput& operator=(const BoundedJsonOutput&) = delete;

  [[gnu::always_inline]] bool write(std::string_view piece) {
    if (piece.size() <= room_) [[likely]] {
      sink_.write(piece);
      room_ -= piece.size();
    } else {
      refuse(piece);
    }
    return true;
  }
  // Whether pieces `bytes` long together are all kept, however they are cut.
  bool has_room(std::size_t bytes) const { return bytes <= room_; }
  // Pieces the writers joined where has_room() said they fit; as many calls to write() elsewhere.
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined(Pieces... pieces) {
    const std::size_t total = (std::size_t{0} + ... + pieces.size());
    if (total > room_) [[unlikely]] return (write(pieces) && ...);
    sink_.write_joined(pieces...);
    room_ -= total;
    return true;
  }
  // The same for pieces that each have 16 bytes from their start to be read, copied a block of
  // 16 bytes at a time as the string sink copies them.
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined_in_blocks(Pieces... pieces) {
    const std::size_t total = (std::size_t{0} + ... + pieces.size());
    if (total > room_) [[unlikely]] return (write(pieces) && ...);
    sink_.write_joined_in_blocks(pieces...);
    room_ -= total;
    return true;
  }
  // What is kept reaches the string, and the counter counts it.
  void flush() {
    sink_.flush();
    count_kept();
  }
  // The bytes kept so far, flushed or not.
  std::uint64_t size() const { return sink_.size(); }
  // Whether a write has been refused, and after flush() what was kept and what the refused
  // write would have reached.
  const InteropJsonByteCounter& counter() const { return counter_; }

  // Makes room for `part_written` of the output's items having given what it holds so far:
  // the rest at the same rate and a tenth more, within the limit. The output then grows in
  // place rather than being copied at every doubling.
  void reserve_at_rate(double part_written) {
    if (part_written <= 0 || part_written >= 1 || counter_.exceeded()) return;
    const double expected = static_cast<double>(size()) / part_written * 1.1;
    // The sink writes into the string's room, which a reservation may move.
    sink_.flush();
    core::reserve_bounded(out_, static_cast<std::size_t>(std::min(expected, static_cast<double>(limit_))));
  }

 private:
  // The bytes kept since they were last counted, counted: they are all within the limit. Once a
  // write is refused nothing more is kept, and the counter keeps what the refused one reached.
  void count_kept() {
    if (counter_.exceeded()) return;
    const std::uint64_t kept = sink_.size();
    (void)counter_.write(kept - counter_.committed());
  }

  // A piece past the room the limit leaves, the first refused and any after it: the counter
  // says what the first would have reached, and nothing more is kept.
  [[gnu::noinline]] void refuse(std::string_view piece) {
    if (counter_.exceeded()) return;
    count_kept();
    (void)counter_.write(piece.size());
    room_ = 0;
  }

  std::string& out_;
  core::JsonBufferedStringSink sink_;
  InteropJsonByteCounter counter_;
  std::uint64_t limit_;
  std::uint64_t room_;  // what the limit leaves after the bytes kept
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
