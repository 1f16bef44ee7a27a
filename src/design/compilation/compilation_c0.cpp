/*
 * Gives a caller the text it prints for a compilation: the warning lines gathered from its design
 * sources' diagnostics, and its compact JSON under a byte limit. Both functions read the
 * compilation without changing it, and neither needs the other to have run.
 */
#include "design/compilation/compilation_c0.hpp"

#include "design/compilation/compilation_c0_writer.hpp"
#include "design/compile_errors/contract_failures.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/source/source_losses.hpp"

namespace norvex::design::compilation {

std::vector<std::string> source_loss_warnings(const CompilationC0& compilation) {
  source::SourceLossLines lines;
  for (const auto& definition : compilation.definitions) {
    const auto* source = definition.source ? std::get_if<json_output::CompilationDesignSource>(&*definition.source)
                                           : nullptr;
    // A definition with no source, or with a source of another kind, is passed over.
    if (source == nullptr) continue;
    for (const auto& row : source->diagnostics) lines.add(row.code, row.native_source_key, row.message);
  }
  return std::move(lines).take();
}

compile_errors::GraphContractResult<std::string> render_compilation_c0_json(const CompilationC0& compilation,
                                                                            std::uint64_t byte_limit,
                                                                            std::string_view overflow_code) {
  json_output::LimitedJsonBuffer buffer(byte_limit);
  if (!write_compilation_c0(buffer, compilation)) {
    // The buffer itself tells why the write stopped, so it has to be read here before it goes out
    // of scope with the partial text.
    return std::unexpected(compile_errors::limited_write_failure(buffer, overflow_code));
  }
  return buffer.take();
}

}  // namespace norvex::design::compilation
