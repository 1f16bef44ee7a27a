#pragma once

// Every rule record of a board as one DesignRule row: identity, kind, flags, priority, comment,
// its two scope expressions with their class references, the typed constraints of six families
// and every other authored field as text. Rules are recorded, not evaluated; a rule of any other
// family is marked by a warning that its constraints are only present as authored text.

#include <span>
#include <string_view>
#include <vector>

#include "design_review/pcb_context/budget/routing_budget.hpp"
#include "pcb/board/pcbdoc.hpp"

namespace norvex::design_review::pcb_context {

// Whether the kind, its ASCII letters upper-cased, is one of the six families whose constraints
// are typed.
bool is_projected_rule_family(std::string_view kind);

// One row per record in record order, or the first failure (nothing of the rows survives).
ContextResult<std::vector<documents::DesignRule>> project_pcb_rules(
    std::span<const pcb::RuleRecord> records, std::span<const documents::NetClass> net_classes,
    std::span<const documents::DifferentialPairClass> pair_classes,
    std::vector<documents::RoutingContextDiagnostic>& diagnostics, RoutingContextBudget& budget);

}  // namespace norvex::design_review::pcb_context
