#include "design/compilation/compilation_c0.hpp"

#include <algorithm>

#include "design/compilation/compilation_c0_writer.hpp"
#include "design/compile_errors/contract_failures.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/source/loader_diagnostics.hpp"

namespace norvex::design::compilation {

std::vector<std::string> source_reading_warnings(const CompilationC0& compilation) {
  std::vector<std::string> warnings;
  for (const auto& definition : compilation.definitions) {
    const auto* source = definition.source ? std::get_if<json_output::CompilationDesignSource>(&*definition.source)
                                           : nullptr;
    if (source == nullptr) continue;
    for (const auto& row : source->diagnostics) {
      const bool told = source::tells_sheet_reading(row.code);
      // Definitions compiled from one project carry its diagnostics each: every sheet is told once.
      if (told && std::find(warnings.begin(), warnings.end(), row.message) == warnings.end()) {
        warnings.push_back(row.message);
      }
    }
  }
  return warnings;
}

compile_errors::GraphContractResult<std::string> render_compilation_c0_json(const CompilationC0& compilation,
                                                                            std::uint64_t byte_limit,
                                                                            std::string_view overflow_code) {
  json_output::LimitedJsonBuffer buffer(byte_limit);
  if (!write_compilation_c0(buffer, compilation)) {
    return std::unexpected(compile_errors::limited_write_failure(buffer, overflow_code));
  }
  return buffer.take();
}

}  // namespace norvex::design::compilation
