#pragma once

// Test helpers around the written drawing-command document: a strict reader that turns its JSON
// text back into values (members in written order, unknown members refused), and the canonical
// (RFC 8785) text of any JSON value, the oracle of the canonical size count.

#include <expected>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::design::internal::json_output::testing {

// The canonical text: no white space, members ordered by their UTF-16 code units, minimal string
// escapes, ECMAScript shortest numbers.
std::string canonical_json_text(const core::JsonValue& value);
// The canonical text of a JSON text; the text must be strict JSON.
std::string canonical_text_of(std::string_view json);

// The document, or the JSON pointer and reason of the first member that breaks its form.
std::expected<schematic::paint_ir::PaintIrDocument, std::string> read_paint_ir_document(std::string_view json);

}  // namespace norvex::design::internal::json_output::testing
