/*
 * Parses JSON text into a compiled view c0 through the shared row reader, reporting a failed read
 * as a relationship error.
 */
#include "design/compilation.hpp"

#include "core/json_read/described_rows.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/json_text_reader.hpp"
#include "design/internal/compiled_view/view_document/compiled_view_c0_writer.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::compilation {

compile_errors::GraphContractResult<CompiledViewC0> read_compiled_view_c0(std::string_view text) {
  namespace jr = core::json_read;
  core::JsonTextReader in(text);
  jr::ReadContext ctx;
  CompiledViewC0 view;
  // finish() runs only after a successful read and refuses anything left behind the value, such as
  // a trailing x.
  if (!jr::read_value(in, view, ctx) || !in.finish()) {
    return std::unexpected(compile_errors::GraphContractError::relationship(ctx.error_at(in).text()));
  }
  return view;
}

}  // namespace norvex::design::internal::compilation
