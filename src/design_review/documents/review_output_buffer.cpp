/*
 * Turns a refused append into an I/O error and, for writers that just need a yes or no, keeps the
 * first such error for later.
 */
#include "design_review/documents/review_output_buffer.hpp"

namespace norvex::design_review::documents {

std::expected<void, platform::IoError> ReviewOutputBuffer::write_all(std::string_view bytes) {
  if (bytes_.write(bytes)) return {};
  // The limit is asked about first; any other refusal is reported as OutOfMemory.
  if (bytes_.exceeded()) return std::unexpected(platform::IoError::simple(platform::IoErrorKind::Other, std::string(kReviewOutputExceeded)));
  return std::unexpected(platform::IoError::simple(platform::IoErrorKind::OutOfMemory, std::string(bytes_.failure())));
}

bool ReviewOutputBuffer::write(std::string_view piece) {
  auto written = write_all(piece);
  if (written) return true;
  if (!failure_) failure_ = std::move(written.error());
  return false;
}

}  // namespace norvex::design_review::documents
