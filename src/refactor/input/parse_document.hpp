#pragma once

// One document of the refactor's inputs parsed from bytes already checked as strict JSON: the
// record and nothing after it but white space, or the refusal of the reader's message with its
// line and column.

#include <expected>
#include <string>
#include <string_view>

#include "core/json_read/row_reader.hpp"
#include "core/json_text_reader.hpp"
#include "refactor/refactor_error.hpp"

namespace norvex::refactor {

template <class Document>
std::expected<Document, RefactorError> parse_document(std::string_view bytes) {
  core::JsonTextReader reader(bytes);
  auto read = core::json_read::read_json<Document>(reader);
  if (read && !reader.finish()) read = std::unexpected(core::json_read::ReadContext().error_at(reader));
  if (!read) return refusal(read.error().text());
  return std::move(*read);
}

}  // namespace norvex::refactor
