#include "cli/commands/semantic_compile/semantic_compile_error.hpp"

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::cli::semantic_compile {

std::string SemanticCompileError::message() const {
  return std::visit(
      core::Overloaded{
          [](const CompileFailed& e) { return "semantic compile failed: " + e.error.message(); },
          [](const Io& e) { return fmt::format("{} failed: {}", e.operation, e.error.display()); },
          [](const InputNameNotUnicode&) { return std::string("input file name must be UTF-8"); },
          [](const InputOutsideRoot&) { return std::string("input must be inside the explicit project root"); },
          [](const OutputExists&) { return std::string("output already exists"); },
          [](const TemporaryNameExhausted&) { return std::string("could not reserve a staged output name"); },
          [](const OutputAllocation&) { return std::string("allocate semantic output failed"); },
      },
      kind);
}

std::string SemanticCompileError::structured() const {
  return std::visit(core::Overloaded{
                        [](const CompileFailed& e) { return core::tuple_form("CompileFailed", e.error.structured()); },
                        [](const Io& e) {
                          return core::StructuredForm("Io").text("operation", e.operation).io_error("error", e.error).str();
                        },
                        [](const InputNameNotUnicode&) { return std::string("InputNameNotUnicode"); },
                        [](const InputOutsideRoot&) { return std::string("InputOutsideRoot"); },
                        [](const OutputExists&) { return std::string("OutputExists"); },
                        [](const TemporaryNameExhausted&) { return std::string("TemporaryNameExhausted"); },
                        [](const OutputAllocation&) { return std::string("OutputAllocation"); },
                    },
                    kind);
}

}  // namespace norvex::cli::semantic_compile
