/*
 * Turns three kinds of compile error into text and holds the checked narrowing that yields one of
 * them. Each error keeps its alternative in a variant, kind, and both message() and structured()
 * dispatch over it with std::visit, so an alternative added to the variant needs a lambda in both.
 * A wrapping alternative calls the same method on the error it holds, which lets a
 * NativeCompilationError descend through a PreparedDesignError. On the way back message() passes
 * the inner text through unchanged, while structured() adds one name per level.
 */
#include "design/errors.hpp"

#include <limits>
#include <utility>

#include "core/error_text.hpp"
#include "core/overloaded.hpp"
#include "core/special_members.hpp"

namespace norvex::design::internal::compile_errors {

// Takes the alternative by value and moves it into kind, so a caller that passes a temporary need
// not copy its text.
GraphContractError::GraphContractError(Relationship error) : kind(std::move(error)) {}
GraphContractError::GraphContractError(Framing error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(GraphContractError);

PreparedDesignError::PreparedDesignError(Compile error) : kind(std::move(error)) {}
PreparedDesignError::PreparedDesignError(Graph error) : kind(std::move(error)) {}
PreparedDesignError::PreparedDesignError(Selection error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(PreparedDesignError);

NativeCompilationError::NativeCompilationError(Input error) : kind(std::move(error)) {}
NativeCompilationError::NativeCompilationError(Preparation error) : kind(std::move(error)) {}
NativeCompilationError::NativeCompilationError(Contract error) : kind(std::move(error)) {}
NativeCompilationError::NativeCompilationError(NativeIntegerOutOfRange error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(NativeCompilationError);

// The lambdas return by value, so the string stays valid after the error is gone. std::visit also
// needs them to agree on one return type.
std::string GraphContractError::message() const {
  return std::visit(core::Overloaded{[](const Relationship& v) { return v.text; },
                                     [](const Framing& v) { return v.error.message(); }},
                    kind);
}

// Only the raw text is quoted; a nested form goes in as it stands, since quoting it again would
// escape the quotes it already has.
std::string GraphContractError::structured() const {
  return std::visit(
      core::Overloaded{
          [](const Relationship& v) { return core::tuple_form("Relationship", core::quote_text(v.text)); },
          [](const Framing& v) { return core::tuple_form("Framing", v.error.structured()); }},
      kind);
}

std::string PreparedDesignError::message() const {
  return std::visit(core::Overloaded{[](const Compile& v) { return v.error.message(); },
                                     [](const Graph& v) { return v.error.message(); },
                                     [](const Selection& v) { return v.text; }},
                    kind);
}

std::string PreparedDesignError::structured() const {
  return std::visit(
      core::Overloaded{[](const Compile& v) { return core::tuple_form("Compile", v.error.structured()); },
                       [](const Graph& v) { return core::tuple_form("Graph", v.error.structured()); },
                       [](const Selection& v) { return core::tuple_form("Selection", core::quote_text(v.text)); }},
      kind);
}

std::string NativeCompilationError::message() const {
  return std::visit(core::Overloaded{[](const Input& v) { return v.error.message(); },
                                     [](const Preparation& v) { return v.error.message(); },
                                     [](const Contract& v) { return v.error.message(); },
                                     [](const NativeIntegerOutOfRange& v) {
                                       // Prints the full 64-bit value: 4294967296 appears as
                                       // itself, where a narrowed copy would read 0.
                                       return "native " + std::string(v.field) + " value " + std::to_string(v.value) +
                                              " is outside the compilation Int32 contract";
                                     }},
                    kind);
}

std::string NativeCompilationError::structured() const {
  return std::visit(
      core::Overloaded{[](const Input& v) { return core::tuple_form("Input", v.error.structured()); },
                       [](const Preparation& v) { return core::tuple_form("Preparation", v.error.structured()); },
                       [](const Contract& v) { return core::tuple_form("Contract", v.error.structured()); },
                       [](const NativeIntegerOutOfRange& v) {
                         // Having two named fields, this alternative uses the brace form, in call
                         // order: a value of -5 ends it with "value: -5 }", unquoted.
                         return core::StructuredForm("NativeIntegerOutOfRange")
                             .text("field", v.field)
                             .number("value", v.value)
                             .str();
                       }},
      kind);
}

NativeCompilationResult<std::int32_t> native_int32(std::string_view field, std::int64_t value) {
  // Both ends are accepted, so 2147483647 passes and 2147483648 fails. The comparison is done in
  // 64 bits, before any narrowing could hide the excess.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::unexpected(NativeCompilationError{NativeCompilationError::NativeIntegerOutOfRange{field, value}});
  }
  // Cannot change the value, because the check above has already turned away what does not fit.
  return static_cast<std::int32_t>(value);
}

}  // namespace norvex::design::internal::compile_errors
