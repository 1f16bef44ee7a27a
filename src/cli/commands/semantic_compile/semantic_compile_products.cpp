#include "cli/commands/semantic_compile/semantic_compile_products.hpp"

#include <fmt/format.h>

#include <iterator>
#include <utility>

#include "core/fallible_reserve.hpp"
#include "design/assembly_parts/design_b0_output.hpp"

namespace norvex::cli::semantic_compile {

SemanticCompileResult<std::string> write_semantic_compile_summary(const SemanticCompileSummary& summary) {
  std::string line;
  if (!core::try_reserve(line, 320)) return std::unexpected(SemanticCompileError{SemanticCompileError::OutputAllocation{}});
  fmt::format_to(std::back_inserter(line),
                 "{{\"logical_document_count\":{},\"physical_document_count\":{},\"sheet_symbol_count\":{},"
                 "\"physical_sheet_symbol_count\":{},\"component_count\":{},\"net_count\":{},"
                 "\"flattened_net_count\":{},\"diagnostic_count\":{},\"has_errors\":{},\"has_warnings\":{}}}",
                 summary.logical_document_count, summary.physical_document_count, summary.sheet_symbol_count,
                 summary.physical_sheet_symbol_count, summary.component_count, summary.net_count,
                 summary.flattened_net_count, summary.diagnostic_count, summary.has_errors, summary.has_warnings);
  return line;
}

SemanticCompileResult<std::string> render_design_json(design::assembly_parts::Compiler& compiler) {
  auto text = design::assembly_parts::compile_to_design_b0_json(compiler, true, true);
  if (!text) return std::unexpected(SemanticCompileError{SemanticCompileError::CompileFailed{std::move(text.error())}});
  return std::move(*text);
}

}  // namespace norvex::cli::semantic_compile
