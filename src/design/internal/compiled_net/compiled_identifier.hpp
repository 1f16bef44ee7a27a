#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compiled_net {

inline constexpr std::string_view kCompiledNetAdapterPhase = "compiled_net_adapter";

// What the compiled-net stages may spend: the compile's ceilings and the two running counters
// carried from net to net, generated text bytes and name-resolution candidate tests.
using CompiledNetBudget = StageBudget;

// One part of an identifier: a text copied byte for byte, or a number written in decimal.
using IdentifierPart = std::variant<std::string_view, std::uint64_t>;

// The identifiers of compiled rows are plain concatenations (nothing escaped), so that the same
// net, terminal or item gets the same text in every run. The length is computed from the parts
// and checked against the ceiling on one text and then against the running total before any
// memory is asked for; the text is reserved at exactly that length and the total is written only
// once the text is complete.
DesignResult<std::string> build_compiled_identifier(CompiledNetBudget& budget, std::initializer_list<IdentifierPart> parts);

// Invariant {"compiled_net_adapter", "compiled net identifier length was miscalculated"}.
DesignError identifier_length_error();
// ArithmeticOverflow {"compiled_net_adapter", "compiled_net_evidence", "checked_count"}.
DesignError identifier_count_overflow();

}  // namespace norvex::design::internal::compiled_net
