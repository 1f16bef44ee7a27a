/*
 * Joins text pieces and decimal numbers into one identifier while charging its bytes to the
 * caller's budget. A first pass only adds up the length, which is reserved against the limits
 * before a second pass appends anything, and the commit then compares the written text with that
 * length. Both passes must treat the parts alike.
 */
#include "design/compiled_net/compiled_identifier.hpp"

#include "design/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_net {

DesignError identifier_length_error() {
  return invariant_failed(kCompiledNetAdapterPhase, "compiled net identifier length was miscalculated");
}

DesignError identifier_count_overflow() {
  return arithmetic_overflow(kCompiledNetAdapterPhase, "compiled_net_evidence", "checked_count");
}

DesignResult<std::string> build_compiled_identifier(CompiledNetBudget& budget,
                                                    std::initializer_list<IdentifierPart> parts) {
  std::uint64_t length = 0;
  bool wrapped = false;
  for (const IdentifierPart& part : parts) {
    // A number counts with its decimal digits: the parts "net" and 42 give 3 + 2 = 5.
    const std::uint64_t add = std::holds_alternative<std::string_view>(part) ? std::get<std::string_view>(part).size()
                                                                            : decimal_length(std::get<std::uint64_t>(part));
    // The flag is accumulated because a wrapped sum is stored and later additions to it may
    // succeed.
    wrapped |= __builtin_add_overflow(length, add, &length);
  }
  const GeneratedTexts texts{budget.total_generated_string_bytes_used, budget.limits.generated_string_bytes,
                             budget.limits.total_generated_string_bytes,
                             {kCompiledNetAdapterPhase, "compiled_net_evidence", "checked_count"}};
  // The identifier is written in the result it is returned in.
  DesignResult<std::string> text = wrapped ? DesignResult<std::string>(std::unexpect, identifier_count_overflow())
                                           : texts.reserve(length, "compiled_net_id");
  if (text) {
    for (const IdentifierPart& part : parts) {
      if (const auto* piece = std::get_if<std::string_view>(&part)) {
        text->append(*piece);
      } else {
        append_decimal(*text, std::get<std::uint64_t>(part));
      }
    }
    // A failed commit replaces the finished text, so the caller gets the error and not an
    // uncharged identifier.
    if (auto committed = texts.commit(*text, length, "compiled net identifier length was miscalculated"); !committed) {
      text = std::unexpected(std::move(committed.error()));
    }
  }
  return text;
}

}  // namespace norvex::design::compiled_net
