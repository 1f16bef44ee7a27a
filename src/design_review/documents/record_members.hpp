#pragma once

// Each record of a review document is described once, by its members in declaration order
// (core/json_rows/row_fields.hpp): the name, where the value is held and whether the member is
// required, null-or-value (present, null meaning none) or omitted (left out when none, null
// refused), or a fixed word or a false that holds no data. The strict reader (core/json_read's
// object and array forms) and the pretty writer both walk that one description, so they cannot
// disagree about names, order or presence.

#include <cstdint>
#include <expected>
#include <string_view>

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/json_rows/row_fields.hpp"
#include "core/json_rows/row_writer.hpp"
#include "core/json_text_reader.hpp"
#include "core/sorted_name_map.hpp"
#include "design/json_documents.hpp"
#include "design_review/documents/review_output_buffer.hpp"

namespace norvex::design_review::documents {

using core::json_rows::always_false;
using core::json_rows::computed;
using core::json_rows::constant;
using core::json_rows::field;
using core::json_rows::null_or_kind;
using core::json_rows::omitted;
using core::json_rows::row_fields;
using core::json_rows::RowOf;

// A map of text keys to counts in ascending byte order of the keys.
using CountMap = core::SortedNameMap<std::uint64_t>;

// The members of a record, in described order, into an open object of a pretty document.
template <class Sink, class Row>
bool write_record_members(design::JsonObjectOut<Sink>& out, const Row& row) {
  return core::json_rows::write_row_fields(out, row, core::json_rows::PrettyPlace<>{out.inner_level() - 1});
}

// A whole review document: only white space may follow the value.
template <class T>
std::expected<T, core::json_read::JsonReadError> read_review_document(std::string_view text) {
  core::JsonTextReader in(text);
  core::json_read::ReadContext ctx;
  T value{};
  if (!core::json_read::read_value(in, value, ctx) || !in.finish()) return std::unexpected(ctx.error_at(in));
  return value;
}

}  // namespace norvex::design_review::documents
