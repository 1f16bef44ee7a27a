#pragma once

// The writer of the compilation c0, apart from its types so that a stage which only builds or
// reads a compilation parses no serialiser.

#include "design/compilation.hpp"
#include "design/internal/json_output/compilation_rows.hpp"
#include "design/internal/json_output/definitions_document.hpp"
#include "design/json_documents.hpp"
#include "design/json_rows.hpp"

namespace norvex::design::internal::compilation {

constexpr auto describe(json_output::RowOf<CompilationC0>) {
  using R = CompilationC0;
  return json_output::row_fields_from("CompilationC0",
                                      json_output::definitions_document_fields<R>(kCompilationC0Schema),
                                      json_output::field_list(json_output::field("issues", &R::issues)));
}

template <class Sink>
bool write_compilation_c0(Sink& sink, const CompilationC0& compilation) {
  return json_output::write_row(sink, compilation);
}

}  // namespace norvex::design::internal::compilation
