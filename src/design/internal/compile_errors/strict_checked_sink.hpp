#pragma once

// A sink for a document the program writes only to prove it sound: it refuses the piece that
// would carry the text past the input ceiling, as LimitedJsonBuffer does, and checks the text
// strictly as it arrives, a chunk at a time, instead of keeping it, so that proving a large
// document costs no more memory than one chunk, its deepest key path and its longest string.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/json_strict_stream.hpp"
#include "core/json_writer.hpp"
#include "design/json_documents.hpp"
#include "design/budgets.hpp"

namespace norvex::platform {
class StagedOutputFile;
}

namespace norvex::design::internal::compile_errors {

class StrictCheckedSink : public json_output::SinkFailure {
 public:
  // The ceiling is on bytes, and the check reads chunks: how the writer cuts its text into
  // pieces changes neither the verdict nor where the writing stops.
  static constexpr bool kJoinsPieces = true;
  // A proved document has millions of members, most of them a plain name and a short text.
  static constexpr bool kInlinesMembers = true;
  static constexpr std::string_view kLimitExceeded = json_output::LimitedJsonBuffer::kLimitExceeded;
  static constexpr std::string_view kAllocationFailed = json_output::LimitedJsonBuffer::kAllocationFailed;

  // With `copy`, every byte checked is written there too, so that the text proved is the text
  // kept, written once.
  explicit StrictCheckedSink(const project::ContractLimits& limits, platform::StagedOutputFile* copy = nullptr);

  // Inline wherever it is called: a long document hands its sink millions of pieces, nearly all
  // of them short ones that only join the chunk being gathered, and most of a length known where
  // they are written ("null", "}"), which then costs a store or two.
  [[gnu::always_inline]] bool write(std::string_view piece) {
    if (piece.size() < inline_room_) {
      core::copy_piece(buffer_.get() + pending_, piece.data(), piece.size());
      pending_ += piece.size();
      inline_room_ -= piece.size();
      return true;
    }
    return write_through(piece);
  }
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined(Pieces... pieces) {
    const std::size_t total = (std::size_t{0} + ... + pieces.size());
    if (total < inline_room_) {
      char* to = buffer_.get() + pending_;
      ((core::copy_piece(to, pieces.data(), pieces.size()), to += pieces.size()), ...);
      pending_ += total;
      inline_room_ -= total;
      return true;
    }
    return (write(pieces) && ...);
  }
  // The pieces, then the text and its closing quotation mark, as write_joined() takes them, when
  // no byte of the text needs an escape and the inline path has room for all; else nothing, and
  // false.
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined_if_plain(std::string_view text, Pieces... pieces) {
    const std::size_t total = (std::size_t{0} + ... + pieces.size()) + text.size() + 1;
    if (total >= inline_room_) return false;
    char* to = buffer_.get() + pending_;
    ((core::copy_piece(to, pieces.data(), pieces.size()), to += pieces.size()), ...);
    if (!core::json_writer_detail::copy_text_if_plain(to, text)) return false;
    to[text.size()] = '"';
    pending_ += total;
    inline_room_ -= total;
    return true;
  }
  bool exceeded() const { return exceeded_; }
  // The bytes taken so far.
  std::uint64_t size() const { return checked_ + pending_; }
  // The verdict on the whole text written, as project::validate_strict_json gives it on that
  // text under the same limits.
  project::ContractResult<void> finish();

 private:
  // The writer's pieces are small; the check reads them in chunks of at least this many bytes.
  static constexpr std::size_t kChunk = 32 * 1024;

  // A piece the inline path does not take: one past the ceiling, one that fills the room of the
  // buffer, or one that fills the chunk.
  bool write_through(std::string_view piece);
  bool check_pending();

  bool check(std::string_view bytes);
  // After the slow path: how long a piece the inline path may take.
  void measure_inline_room();

  project::ContractLimits limits_;
  core::StrictJsonStream stream_;
  platform::StagedOutputFile* copy_;
  // The bytes not yet checked: the first `pending_` of the buffer of `capacity_` bytes. The
  // buffer grows by doubling up to two chunks, so a short text never takes a whole chunk.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t pending_ = 0;
  // The bytes checked, before those pending.
  std::uint64_t checked_ = 0;
  // A piece shorter than this fits the buffer, leaves the chunk short of full and keeps the
  // text within the ceiling: the inline path takes it with this one test.
  std::size_t inline_room_ = 0;
  bool exceeded_ = false;
};

}  // namespace norvex::design::internal::compile_errors
