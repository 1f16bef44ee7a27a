#pragma once

// The strict read-back of a drawn page's paint bindings. Every member of the document, of its
// scope and of a binding is required, except the scope's "page_member" and an issue's
// "source_key", which may be left out and are never null; "page_ref" must be present and may be
// null. The members are those of the rows' descriptions, which their writer walks too.

#include <expected>
#include <string_view>

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "design/json_documents.hpp"

namespace norvex::design_review::documents {

// A whole bindings text; only white space may follow it.
std::expected<design::PaintBindingsC0, core::json_read::JsonReadError> read_paint_bindings(
    std::string_view text);

}  // namespace norvex::design_review::documents
