/*
 * Builds design errors and renders them as text. An error is held as one alternative of the
 * variant kind: the constructors and the helper functions at the end fill it, and structured()
 * visits it to write the alternative's name and fields. The helpers let other stages report a
 * failure without naming the nested struct, as add_diagnostic_bytes does with arithmetic_overflow.
 */
#include "design/errors.hpp"

#include <type_traits>
#include <utility>

#include "core/error_text.hpp"
#include "core/special_members.hpp"

namespace norvex::design {

DesignError::DesignError() = default;
// Each constructor takes its argument by value and moves it into kind, so a temporary error hands
// over its strings instead of having them copied.
DesignError::DesignError(Kind error_kind) : kind(std::move(error_kind)) {}
DesignError::DesignError(Io error) : kind(std::move(error)) {}
DesignError::DesignError(InvalidSourceBundle error) : kind(std::move(error)) {}
DesignError::DesignError(ProjectParse error) : kind(std::move(error)) {}
DesignError::DesignError(Schematic error) : kind(std::move(error)) {}
DesignError::DesignError(LimitExceeded error) : kind(std::move(error)) {}
DesignError::DesignError(ArithmeticOverflow error) : kind(std::move(error)) {}
DesignError::DesignError(AllocationFailed error) : kind(std::move(error)) {}
DesignError::DesignError(UnsupportedFeature error) : kind(std::move(error)) {}
DesignError::DesignError(Contract error) : kind(std::move(error)) {}
DesignError::DesignError(Serialization error) : kind(std::move(error)) {}
DesignError::DesignError(Invariant error) : kind(std::move(error)) {}
NORVEX_DEFAULT_COPY_MOVE(DesignError);

// Picks the branch at compile time from the alternative's type. Fields appear in the order of the
// chained calls, and the index tests compare whole strings, so reordering or renaming a field
// changes text that is checked elsewhere.
std::string DesignError::structured() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        // V has const and the reference stripped; without that, is_same_v would match no
        // alternative, because the visitor receives a const reference.
        if constexpr (std::is_same_v<V, Io>) {
          return core::StructuredForm("Io").text("operation", v.operation).text("path", v.path).io_error("source", v.source).str();
        } else if constexpr (std::is_same_v<V, InvalidSourceBundle>) {
          return core::StructuredForm("InvalidSourceBundle").text("field", v.field).text("reason", v.reason).str();
        } else if constexpr (std::is_same_v<V, ProjectParse>) {
          // An absent source_identity is still written, as None, so the set of fields does not
          // vary with the input.
          return core::StructuredForm("ProjectParse")
              .optional_text("source_identity", v.source_identity)
              .text("reason", v.reason)
              .str();
        } else if constexpr (std::is_same_v<V, Schematic>) {
          // The nested error renders itself first and goes in through form, not text, as it is
          // already structured.
          return core::StructuredForm("Schematic")
              .text("source_identity", v.source_identity)
              .form("source", v.source.structured())
              .str();
        } else if constexpr (std::is_same_v<V, LimitExceeded>) {
          // With a limit of 2 and a count of 3 this ends in "actual: 3, limit: 2, source_identity:
          // None }".
          return core::StructuredForm("LimitExceeded")
              .text("phase", v.phase)
              .text("resource", v.resource)
              .number("actual", v.actual)
              .number("limit", v.limit)
              .optional_text("source_identity", v.source_identity)
              .str();
        } else if constexpr (std::is_same_v<V, ArithmeticOverflow>) {
          return core::StructuredForm("ArithmeticOverflow")
              .text("phase", v.phase)
              .text("resource", v.resource)
              .text("operation", v.operation)
              .optional_text("source_identity", v.source_identity)
              .str();
        } else if constexpr (std::is_same_v<V, AllocationFailed>) {
          return core::StructuredForm("AllocationFailed")
              .text("phase", v.phase)
              .text("resource", v.resource)
              .number("requested", v.requested)
              .optional_text("source_identity", v.source_identity)
              .str();
        } else if constexpr (std::is_same_v<V, UnsupportedFeature>) {
          return core::StructuredForm("UnsupportedFeature")
              .text("feature", v.feature)
              .optional_text("source_identity", v.source_identity)
              .str();
        } else if constexpr (std::is_same_v<V, Contract>) {
          return core::StructuredForm("Contract").text("schema", v.schema).text("reason", v.reason).str();
        } else if constexpr (std::is_same_v<V, Serialization>) {
          return core::StructuredForm("Serialization").text("schema", v.schema).text("reason", v.reason).str();
        } else {
          // The last branch accepts Invariant alone, so a new alternative added to the variant
          // without its own branch stops the build here instead of being printed as an Invariant.
          static_assert(std::is_same_v<V, Invariant>);
          return core::StructuredForm("Invariant").text("phase", v.phase).text("reason", v.reason).str();
        }
      },
      kind);
}

// actual is the count that passed the limit, not the amount over it: the candidate budget reports
// limit + 1 when one test too many is asked for.
DesignError limit_exceeded(std::string_view phase, std::string_view resource, std::uint64_t actual,
                           std::uint64_t limit, std::optional<std::string> source_identity) {
  return DesignError{DesignError::LimitExceeded{phase, resource, actual, limit, std::move(source_identity)}};
}

// operation names the arithmetic step that failed, such as "checked_add", since there is no valid
// result to report.
DesignError arithmetic_overflow(std::string_view phase, std::string_view resource, std::string_view operation,
                                std::optional<std::string> source_identity) {
  return DesignError{DesignError::ArithmeticOverflow{phase, resource, operation, std::move(source_identity)}};
}

// requested is a plain number whose meaning comes from resource, so the two should be chosen
// together.
DesignError allocation_failed(std::string_view phase, std::string_view resource, std::uint64_t requested,
                              std::optional<std::string> source_identity) {
  return DesignError{DesignError::AllocationFailed{phase, resource, requested, std::move(source_identity)}};
}

// Takes no source identity, unlike the helpers above. The reason is an owned string and is moved
// in, so it may be composed at run time.
DesignError invariant_failed(std::string_view phase, std::string reason) {
  return DesignError{DesignError::Invariant{phase, std::move(reason)}};
}

}  // namespace norvex::design
