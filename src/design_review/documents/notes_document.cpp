/*
 * Writes and reads the notes document through the row descriptions in its header, so a member
 * added there needs no change here.
 */
#include "design_review/documents/notes_document.hpp"

namespace norvex::design_review::documents {

bool serialize_notes_members(ReviewObject& document, const Notes& notes) {
  return write_record_members(document, notes);
}

// The limit counts the final line feed: a 100-byte text fits a limit of 100, while 99 gives an
// error, not a shortened text.
std::expected<std::string, ReviewWriteError> write_notes_text(const Notes& notes, std::uint64_t max_output_bytes) {
  return write_review_document(max_output_bytes, [&](ReviewObject& document) { return serialize_notes_members(document, notes); });
}

std::expected<Notes, core::json_read::JsonReadError> read_notes(std::string_view text) {
  return read_review_document<Notes>(text);
}

}  // namespace norvex::design_review::documents
