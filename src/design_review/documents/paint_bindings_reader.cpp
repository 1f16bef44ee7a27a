/*
 * Reads paint bindings by handing the text to the shared whole-document reader, which follows the
 * described members of PaintBindingsC0.
 */
#include "design_review/documents/paint_bindings_reader.hpp"

#include "design_review/documents/record_members.hpp"

namespace norvex::design_review::documents {

std::expected<design::PaintBindingsC0, core::json_read::JsonReadError> read_paint_bindings(
    std::string_view text) {
  return read_review_document<design::PaintBindingsC0>(text);
}

}  // namespace norvex::design_review::documents
