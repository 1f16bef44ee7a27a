#include "design/compilation/compilation_c0.hpp"

#include "design/compilation/compilation_c0_writer.hpp"
#include "design/compile_errors/contract_failures.hpp"
#include "design/json_output/json_sinks.hpp"

namespace norvex::design::compilation {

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
