#pragma once

// The writer of the compiled view c0, apart from its types so that a stage which only builds or
// queries a view parses no serialiser.

#include "design/compilation.hpp"
#include "design/internal/json_output/definitions_document.hpp"
#include "design/json_documents.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compilation {

// Its reader (read_compiled_view_c0) walks the same description and skips the members it does
// not name.
constexpr auto describe(json_output::RowOf<CompiledViewC0>) {
  using R = CompiledViewC0;
  return json_output::row_fields_from(
      "CompiledViewC0", json_output::definitions_document_fields<R>(kCompiledViewC0Schema),
      json_output::field_list(json_output::field("issues", &R::issues), core::json_rows::others_skipped()));
}

template <class Sink>
bool write_compiled_view_c0(Sink& sink, const CompiledViewC0& view) {
  return json_output::write_row(sink, view);
}

}  // namespace norvex::design::internal::compilation
