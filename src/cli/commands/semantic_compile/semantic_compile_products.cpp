/*
 * Turns a loaded compiler into the text of one product, chosen by mode. The summary, the compiled
 * model and the netlist share a helper that compiles first and renders only if that worked, while
 * the design document and the bill of materials hand the compiler itself to a design function.
 * Errors from the design code are wrapped as a failed compile; the summary's buffer has an error
 * of its own. The text goes back to the caller, and nothing is printed or written to disk here.
 */
#include "cli/commands/semantic_compile/semantic_compile_products.hpp"

#include <cstdint>
#include <utility>

#include "design/budgets.hpp"
#include "design/compile.hpp"
#include "design/json_documents.hpp"
#include "design/products.hpp"

namespace norvex::cli::semantic_compile {

namespace {

SemanticCompileError compile_failed(design::DesignError error) {
  return {SemanticCompileError::CompileFailed{std::move(error)}};
}

// Takes the result by value so that the text, which may be large, can be moved out and not copied.
SemanticCompileResult<std::string> as_result(design::DesignResult<std::string> text) {
  if (!text) return std::unexpected(compile_failed(std::move(text.error())));
  return std::move(*text);
}

}  // namespace

SemanticCompileResult<std::string> write_semantic_compile_summary(const SemanticCompileSummary& summary) {
  // Eight counts of at most twenty characters and two flags never fill this; only an allocation
  // that fails does.
  constexpr std::uint64_t kSummaryBytes = 512;
  design::LimitedJsonBuffer line(kSummaryBytes);
  if (!design::write_json(line, summary)) {
    return std::unexpected(SemanticCompileError{SemanticCompileError::OutputAllocation{}});
  }
  return line.take();
}

SemanticCompileResult<std::string> render_design_json(design::Compiler& compiler) {
  return as_result(design::compile_to_design_b0_json(compiler, true, true));
}

SemanticCompileResult<std::string> render_semantic_product(design::Compiler& compiler,
                                                           SemanticCompileMode mode,
                                                           std::optional<std::string_view> variant,
                                                           bool allow_device_sheet_editing) {
  const design::DesignLimits limits;
  // A failed compile returns here, so a render never runs without a design. The captures are
  // references, which is sound because the helper is used only within this call.
  auto with_design = [&](auto&& render) -> SemanticCompileResult<std::string> {
    auto compiled = compiler.compile(false, allow_device_sheet_editing);
    if (!compiled) return std::unexpected(compile_failed(std::move(compiled.error())));
    return render(compiled->get());
  };
  switch (mode) {
    case SemanticCompileMode::Summary:
      // The return type is written out because the branches return different types, an unexpected
      // error and a result, from which none could be deduced.
      return with_design([](const design::CompiledDesign& design) -> SemanticCompileResult<std::string> {
        auto summary = design::summarize_compiled_design_model(design);
        if (!summary) return std::unexpected(compile_failed(std::move(summary.error())));
        return write_semantic_compile_summary(*summary);
      });
    case SemanticCompileMode::CompiledJson:
      return with_design([&](const design::CompiledDesign& design) {
        return as_result(design::render_compiled_design_model_b0_json(design, false, limits));
      });
    case SemanticCompileMode::NetlistJson:
      // Building the netlist and rendering it can each fail, and both failures end up as the same
      // kind of error.
      return with_design([&](const design::CompiledDesign& design) -> SemanticCompileResult<std::string> {
        auto netlist = design::build_compiled_design_netlist(design, limits);
        if (!netlist) return std::unexpected(compile_failed(std::move(netlist.error())));
        return as_result(design::render_netlist_b0_json(*netlist, limits));
      });
    case SemanticCompileMode::DesignJson:
      // Neither the variant nor device-sheet editing is passed on; the argument parser refuses
      // both for this mode.
      return render_design_json(compiler);
    case SemanticCompileMode::BomJson:
      // The only mode that uses the variant; the others ignore it.
      return as_result(compiler.compile_published(variant, allow_device_sheet_editing));
  }
  // Reached only by a mode value outside the enumerators, which then gives an error and does not
  // run off the end of the function.
  return std::unexpected(compile_failed(design::invariant_failed("semantic_compile", "unknown mode")));
}

}  // namespace norvex::cli::semantic_compile
