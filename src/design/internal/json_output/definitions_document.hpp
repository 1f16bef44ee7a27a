#pragma once

// The members every c0 document of definitions begins with: its schema, the definition it is
// rooted at and its definitions, described once for each document's own description.

#include <string_view>

#include "design/json_rows.hpp"

namespace norvex::design::internal::json_output {

template <class Document>
constexpr auto definitions_document_fields(std::string_view schema) {
  return field_list(constant("schema", schema), field("root_definition_ref", &Document::root_definition_ref),
                    field("definitions", &Document::definitions));
}

}  // namespace norvex::design::internal::json_output
