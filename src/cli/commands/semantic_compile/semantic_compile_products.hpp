#pragma once

#include <string>

#include "cli/commands/semantic_compile/semantic_compile_error.hpp"
#include "design/assembly_parts/compiler.hpp"
#include "design/compiled_design/summary.hpp"

namespace norvex::cli::semantic_compile {

using SemanticCompileSummary = design::compiled_design::CompiledDesignSummary;

// The summary line: one compact JSON object of the eight counts and the two flags, without a
// newline of its own.
SemanticCompileResult<std::string> write_semantic_compile_summary(const SemanticCompileSummary& summary);

// The design b0 document of a compile with its indexes and its compiled schematic graph.
SemanticCompileResult<std::string> render_design_json(design::assembly_parts::Compiler& compiler);

}  // namespace norvex::cli::semantic_compile
