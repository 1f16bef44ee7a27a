#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/commands/semantic_compile/semantic_compile_arguments.hpp"
#include "cli/commands/semantic_compile/semantic_compile_error.hpp"
#include "design/declarations.hpp"
#include "design/views.hpp"

namespace norvex::cli::semantic_compile {

using SemanticCompileSummary = design::CompiledDesignSummary;

// The summary line: one compact JSON object of the eight counts and the two flags, without a
// newline of its own.
SemanticCompileResult<std::string> write_semantic_compile_summary(const SemanticCompileSummary& summary);

// The design b0 document of a compile with its indexes and its compiled schematic graph.
SemanticCompileResult<std::string> render_design_json(design::Compiler& compiler);

// The product of one mode from a compiler built from the loaded design; the compile it needs
// runs once and is kept, so that every mode can be rendered from one compiler.
SemanticCompileResult<std::string> render_semantic_product(design::Compiler& compiler,
                                                           SemanticCompileMode mode,
                                                           std::optional<std::string_view> variant,
                                                           bool allow_device_sheet_editing);

}  // namespace norvex::cli::semantic_compile
