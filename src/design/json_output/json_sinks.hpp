#pragma once

// The sinks of the design products' JSON. One writer emits a product as small pieces into a
// sink; a sink stores the pieces or only counts them, and a sink with a limit refuses the piece
// that would carry the output past it. Every sink takes a piece whole or not at all, through
// `bool write(std::string_view)`, and keeps the text of its first failure.
//
// Single pass: LimitedJsonBuffer. Measure, then write: a counter first (DesignB0ByteCounter,
// CompiledGraphByteCounter, CompiledDesignByteCounter, NetlistByteCounter,
// HierarchyByteCounter), then a JsonByteVec of exactly the counted size, written by the very same
// writer, so that the count is the written length by construction.

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace norvex::design::json_output {

struct SinkError {
  std::string message;
  bool operator==(const SinkError&) const = default;
};

// The first failure of a sink or of the writer filling it (a refused piece, a name that collides
// with a known member). The texts are constants.
class SinkFailure {
 public:
  bool fail(std::string_view text) {
    if (failure_.empty()) failure_ = text;
    return false;
  }
  bool failed() const { return !failure_.empty(); }
  std::string_view failure() const { return failure_; }
  SinkError error() const { return SinkError{std::string(failure_)}; }

 private:
  std::string_view failure_;
};

// A buffer that checks its byte limit before every piece; it may hold exactly `limit` bytes.
class LimitedJsonBuffer : public SinkFailure {
 public:
  static constexpr std::string_view kLimitExceeded = "JSON byte limit exceeded";
  static constexpr std::string_view kAllocationFailed = "JSON buffer allocation failed";

  explicit LimitedJsonBuffer(std::uint64_t limit) : limit_(limit) {}
  bool write(std::string_view piece);
  bool exceeded() const { return exceeded_; }
  std::uint64_t limit() const { return limit_; }
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  std::uint64_t limit_;
  bool exceeded_ = false;
};

// The buffer of the writing pass: reserved at the counted size, it never grows. A piece that
// would not fit means the count and the text disagree, a fault of the writer that is reported
// rather than hidden by growing.
class JsonByteVec : public SinkFailure {
 public:
  static constexpr std::string_view kOutgrown = "JSON text is longer than it was measured";

  // A buffer of exactly `capacity` bytes, or none when that much cannot be allocated.
  static std::expected<JsonByteVec, std::uint64_t> with_capacity(std::uint64_t capacity);
  // A buffer that grows as needed, for texts that are not measured first.
  static JsonByteVec growable() { return JsonByteVec(); }

  bool write(std::string_view piece) {
    if (fixed_ && piece.size() > capacity_ - bytes_.size()) return fail(kOutgrown);
    bytes_.append(piece);
    return true;
  }
  const std::string& bytes() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  JsonByteVec() = default;
  std::string bytes_;
  std::uint64_t capacity_ = 0;
  bool fixed_ = false;
};

// The counters store nothing; they differ in their limit and in what a refused piece leaves.
class ByteCounter : public SinkFailure {
 public:
  std::uint64_t count() const { return count_; }
  bool exceeded() const { return exceeded_; }

 protected:
  explicit ByteCounter(std::uint64_t limit) : limit_(limit) {}
  std::uint64_t limit_;
  std::uint64_t count_ = 0;
  bool exceeded_ = false;
};

class DesignB0ByteCounter : public ByteCounter {
 public:
  static constexpr std::string_view kOverflow = "Design b0 output length overflow";
  static constexpr std::string_view kLimitExceeded = "Design b0 output limit exceeded";
  explicit DesignB0ByteCounter(std::uint64_t limit) : ByteCounter(limit) {}
  // An overflow is reported as the limit being passed; the count keeps what was accepted.
  bool write(std::string_view piece);
};

class CompiledGraphByteCounter : public ByteCounter {
 public:
  static constexpr std::string_view kOverflow = "compiled-graph JSON length overflow";
  static constexpr std::string_view kLimitExceeded = "compiled-graph JSON output limit exceeded";
  explicit CompiledGraphByteCounter(std::uint64_t limit) : ByteCounter(limit) {}
  // The count keeps the total past the limit; an overflow leaves count and flag alone. Inline:
  // the measure of a graph hands its counter millions of pieces.
  bool write(std::string_view piece) {
    const std::uint64_t n = piece.size();
    if (n > std::numeric_limits<std::uint64_t>::max() - count_) return fail(kOverflow);
    count_ += n;
    if (count_ > limit_) {
      exceeded_ = true;
      return fail(kLimitExceeded);
    }
    return true;
  }
};

class CompiledDesignByteCounter : public ByteCounter {
 public:
  static constexpr std::string_view kOverflow = "compiled-design JSON length overflow";
  static constexpr std::string_view kLimitExceeded = "compiled-design JSON output limit exceeded";
  explicit CompiledDesignByteCounter(std::uint64_t limit) : ByteCounter(limit) {}
  // Passing the limit leaves the count at limit + 1; an overflow leaves count and flag alone.
  bool write(std::string_view piece);
};

// Counters without a limit of their own: their callers compare the final count. A count that
// would wrap is refused with the counter's own text and leaves the count as it was.
class UnlimitedByteCounter : public ByteCounter {
 public:
  bool write(std::string_view piece) { return count_bytes(piece.size()); }
  // Inline: a long document hands its counter millions of pieces.
  bool count_bytes(std::uint64_t n) {
    if (n > std::numeric_limits<std::uint64_t>::max() - count_) return fail(overflow_);
    count_ += n;
    return true;
  }

 protected:
  explicit UnlimitedByteCounter(std::string_view overflow) : ByteCounter(0), overflow_(overflow) {}

 private:
  std::string_view overflow_;
};

class NetlistByteCounter : public UnlimitedByteCounter {
 public:
  static constexpr std::string_view kOverflow = "netlist JSON byte count overflow";
  NetlistByteCounter() : UnlimitedByteCounter(kOverflow) {}
};

class HierarchyByteCounter : public UnlimitedByteCounter {
 public:
  static constexpr std::string_view kOverflow = "hierarchy output length overflow";
  HierarchyByteCounter() : UnlimitedByteCounter(kOverflow) {}
};

// Why a measured product could not be written: a failure of the counting pass (with the
// counter's limit flag), or no room for the counted bytes.
struct MeasuredWriteFailure {
  SinkError error;
  bool exceeded = false;
  // The counted size, when a buffer of that size could not be had.
  std::optional<std::uint64_t> unallocated;
};

// Measure, then write: `write(sink)` runs over the counter and then over a buffer of exactly the
// counted size.
template <class Counter, class Write>
std::expected<std::string, MeasuredWriteFailure> write_measured(Counter& counter, Write&& write) {
  if (!write(counter)) {
    bool exceeded = false;
    if constexpr (requires { counter.exceeded(); }) exceeded = counter.exceeded();
    return std::unexpected(MeasuredWriteFailure{counter.error(), exceeded, std::nullopt});
  }
  auto buffer = JsonByteVec::with_capacity(counter.count());
  if (!buffer) return std::unexpected(MeasuredWriteFailure{SinkError{}, false, counter.count()});
  if (!write(*buffer)) return std::unexpected(MeasuredWriteFailure{buffer->error(), false, std::nullopt});
  return buffer->take();
}

}  // namespace norvex::design::json_output
