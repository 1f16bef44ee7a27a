#pragma once

// A routing-context text read back as any consumer would read it and found consistent: within
// the caller's limits, strict JSON, the document's shape, a header naming the expected source and
// board, a summary agreeing with the rows, and a warning for every rule whose native constraints
// are not carried over.

#include <string_view>

#include "design_review/pcb_context/budget/routing_budget.hpp"

namespace norvex::design_review::pcb_context {

ContextResult<void> read_checked_routing_context(std::string_view text, std::string_view selector,
                                                 std::string_view expected_board,
                                                 const design::ContractLimits& limits);

// Same kinds in the same order with the same counts.
bool rule_kind_counts_eq(const documents::CountMap& a, const documents::CountMap& b);

}  // namespace norvex::design_review::pcb_context
