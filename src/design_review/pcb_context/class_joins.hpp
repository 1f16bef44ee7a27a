#pragma once

// The joins of a routing context: differential pairs to their nets, net classes to their member
// nets, differential-pair classes to their member pairs and those pairs' nets, each name looked
// up once by its join key. A name matching no row or several is data plus a warning, and so is a
// key that several nets or pairs share.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "design_review/pcb_context/budget/routing_budget.hpp"

namespace norvex::design_review::pcb_context {

struct ReferenceContext {
  std::string_view collection;
  std::string_view identity;
  std::string_view missing_code;
  std::string_view ambiguous_code;
  std::string_view kind_label;
  std::uint64_t source_index = 0;
};

// The one row of the name's key, or none with a warning when no row or several have it.
ContextResult<std::optional<std::size_t>> resolve_referenced_row(
    std::string_view name, const NameIndex& index, const ReferenceContext& context,
    std::vector<documents::RoutingContextDiagnostic>& diagnostics, RoutingContextBudget& budget);

// One warning per shared key, at its first row.
ContextResult<void> report_duplicate_net_names(const NameIndex& net_index,
                                               const std::vector<documents::NetMembership>& nets,
                                               std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                               RoutingContextBudget& budget);
ContextResult<void> report_duplicate_pair_names(const NameIndex& pair_index,
                                                const std::vector<documents::DifferentialPair>& pairs,
                                                std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                                RoutingContextBudget& budget);

// What the class projections fill in, with the set beside each net's pair-class list that keeps
// a class name from standing there twice.
struct JoinedRows {
  std::vector<documents::NetMembership> nets;
  std::vector<documents::DifferentialPair> pairs;
  NameIndex net_index;
  NameIndex pair_index;
  std::vector<std::set<std::string, std::less<>>> pair_classes_of_net;
};
// Indexes both lists by name.
JoinedRows join_rows(std::vector<documents::NetMembership> nets, std::vector<documents::DifferentialPair> pairs);

// Each pair's positive then negative net, appended to that net's memberships when it resolves.
ContextResult<void> project_differential_pairs(JoinedRows& rows,
                                               std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                               RoutingContextBudget& budget);

// One class record (its property text, k its position among all class records).
ContextResult<documents::NetClass> project_net_class(std::string_view record_text, std::uint64_t k, JoinedRows& rows,
                                                     std::vector<documents::RoutingContextDiagnostic>& diagnostics,
                                                     RoutingContextBudget& budget);
ContextResult<documents::DifferentialPairClass> project_differential_pair_class(
    std::string_view record_text, std::uint64_t k, JoinedRows& rows,
    std::vector<documents::RoutingContextDiagnostic>& diagnostics, RoutingContextBudget& budget);

}  // namespace norvex::design_review::pcb_context
