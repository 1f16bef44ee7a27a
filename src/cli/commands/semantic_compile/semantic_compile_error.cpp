/*
 * Holds the special members of the semantic compile error and its two renderings as text. Both
 * renderings visit the same variant with one handler for each alternative and no catch-all, so a
 * new alternative does not compile until it has a message and a structured form. The two
 * alternatives that carry data add the text of the error inside them; the others give fixed words.
 */
#include "cli/commands/semantic_compile/semantic_compile_error.hpp"

#include <utility>

#include <fmt/format.h>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"

namespace norvex::cli::semantic_compile {

// None of these constructors is explicit, so a function that returns the error can write an
// alternative in braces. The payload is moved into the variant.
SemanticCompileError::SemanticCompileError(CompileFailed error) : kind(std::move(error)) {}
SemanticCompileError::SemanticCompileError(Io error) : kind(std::move(error)) {}
SemanticCompileError::SemanticCompileError(InputNameNotUnicode error) : kind(std::move(error)) {}
SemanticCompileError::SemanticCompileError(InputOutsideRoot error) : kind(std::move(error)) {}
SemanticCompileError::SemanticCompileError(OutputExists error) : kind(std::move(error)) {}
SemanticCompileError::SemanticCompileError(TemporaryNameExhausted error) : kind(std::move(error)) {}
SemanticCompileError::SemanticCompileError(OutputAllocation error) : kind(std::move(error)) {}
SemanticCompileError::SemanticCompileError(const SemanticCompileError& other) = default;
// The promise not to throw is part of the declaration: if a member's move did throw, the program
// would end instead of passing the exception on.
SemanticCompileError::SemanticCompileError(SemanticCompileError&& other) noexcept = default;
SemanticCompileError& SemanticCompileError::operator=(const SemanticCompileError& other) = default;
SemanticCompileError& SemanticCompileError::operator=(SemanticCompileError&& other) noexcept = default;
// Declaring a destructor suppresses the implicit moves, which is why they have to be spelled out
// above.
SemanticCompileError::~SemanticCompileError() = default;

// Every handler must return the same type, so the fixed texts are wrapped in std::string. An Io
// error with the operation "resolve input" and error number 2 reads "resolve input failed: No such
// file or directory (os error 2)".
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
                          // The operation comes out quoted and ahead of the error, as in Io {
                          // operation: "resolve input", error: ... }; the tests compare this
                          // order.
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
