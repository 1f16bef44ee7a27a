#include "review_documents/compact_texts.hpp"

#include "core/checked_reserve.hpp"
#include "core/json_rows/row_writer.hpp"
#include "core/json_writer.hpp"
#include "design/json_documents.hpp"
#include "design/views.hpp"

namespace norvex::review_documents {

namespace {

using Sink = core::JsonStringSink;

// Most field keys fit at once: a definition, a document path, a locator and a few names.
constexpr std::size_t kFieldKeyRoom = 128;

// A text that grows as needed never refuses a piece, so the writers' results carry nothing.
// Records with a writer of their own take the compiled view's row text.
template <class Write>
std::string compact_text(std::size_t room, Write&& write) {
  std::string text;
  core::reserve_bounded(text, room);
  Sink sink(text);
  write(sink);
  return text;
}

}  // namespace

std::string field_key_text(const design::FieldKey& key) {
  return compact_text(kFieldKeyRoom, [&](Sink& sink) { return core::json_rows::write_row(sink, key); });
}

std::string net_occurrence_text(const design::NetOccurrence& occurrence) {
  return design::row_key_text(occurrence);
}

std::string impact_fact_text(const design::FieldImpact& impact) {
  return compact_text(0, [&](Sink& sink) { return core::json_rows::write_row(sink, impact); });
}

std::string link_source_text(const design::SourceOccurrence& source) {
  return design::row_key_text(source);
}

}  // namespace norvex::review_documents
