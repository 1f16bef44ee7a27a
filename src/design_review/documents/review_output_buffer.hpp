#pragma once

// The bytes of one review file while it is written, bounded by the caller's max_output_bytes.
// Every review document goes through one buffer piece by piece, so a document that would be too
// long fails at the first piece that does not fit, before any of it reaches the disk. A piece is
// taken whole or not at all; the buffer joins none, so the refused piece is the one the writer
// handed over.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "design/json_documents.hpp"
#include "platform/os_error.hpp"

namespace norvex::design_review::documents {


inline constexpr std::string_view kReviewOutputExceeded = "Review output exceeds max_output_bytes";

// A review document that could not be written: the buffer's I/O failure.
struct ReviewWriteError {
  platform::IoError io;
  std::string text() const { return io.display(); }
};

class ReviewOutputBuffer {
 public:
  explicit ReviewOutputBuffer(std::uint64_t max_output_bytes) : bytes_(max_output_bytes) {}

  // Appends the bytes, or appends nothing and fails: past the limit with an I/O error of kind
  // other ("Review output exceeds max_output_bytes"); a total equal to the limit is accepted.
  std::expected<void, platform::IoError> write_all(std::string_view bytes);

  // The writers' sink: write_all, the first failure kept.
  bool write(std::string_view piece);
  const std::optional<platform::IoError>& failure() const { return failure_; }

  std::string_view bytes() const { return bytes_.bytes(); }
  std::string take() { return bytes_.take(); }
  std::uint64_t limit() const { return bytes_.limit(); }

 private:
  design::LimitedJsonBuffer bytes_;
  std::optional<platform::IoError> failure_;
};

// The pretty containers of review documents.
using ReviewObject = design::JsonObjectOut<ReviewOutputBuffer>;
using ReviewArray = design::JsonArrayOut<ReviewOutputBuffer>;

// A whole document into `buffer`: "{", the members that `write_members(ReviewObject&)` writes,
// "}" and one line feed; false at the first refused piece, which the buffer keeps.
template <class WriteMembers>
bool write_review_document_into(ReviewOutputBuffer& buffer, WriteMembers&& write_members) {
  ReviewObject document(buffer, core::JsonLayout::Pretty, 0);
  return document.open() && write_members(document) && document.close() && buffer.write("\n");
}

// The same into a new buffer of `max_output_bytes`: the text, or the buffer's failure.
template <class WriteMembers>
std::expected<std::string, ReviewWriteError> write_review_document(std::uint64_t max_output_bytes,
                                                                   WriteMembers&& write_members) {
  ReviewOutputBuffer buffer(max_output_bytes);
  if (!write_review_document_into(buffer, write_members)) {
    return std::unexpected(ReviewWriteError{
        buffer.failure().value_or(platform::IoError::simple(platform::IoErrorKind::Other, "review output failed"))});
  }
  return buffer.take();
}

}  // namespace norvex::design_review::documents
