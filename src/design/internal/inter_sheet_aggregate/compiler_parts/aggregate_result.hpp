#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/internal/compiled_net/compiled_net.hpp"
#include "design/errors.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts {

// What one run of the inter-sheet aggregate compiler hands back: the link records joining a
// parent net and a child net through a bus member, a bus's wide rows or a harness leaf, the
// harness context of each harness link, the counts of candidates, links and misses, and the
// running totals of its budgets.

inline constexpr std::string_view kAggregatePhase = "inter_sheet_aggregate";
inline constexpr std::string_view kAggregateCount = "aggregate_count";
// The names the stage's generated texts report in their errors.
inline constexpr GeneratedTextNames kAggregateTexts{kAggregatePhase, kAggregateCount};

// The running totals the links charge, against the compiled-net ceilings (each link record is
// one compiled net).
using LinkBudget = NetRowCounts;

struct HarnessLinkContext {
  std::optional<std::uint64_t> leaf_index;
  std::string child_document_id;
  std::vector<std::string> occurrence_ids;
  std::vector<std::string> occurrence_harness_types;
  std::vector<std::string> entries_path;
  std::vector<std::string> type_path;
  bool operator==(const HarnessLinkContext&) const = default;
};

struct InterSheetAggregateResult {
  std::vector<compiled_net::CompiledNet> links;
  std::map<std::string, HarnessLinkContext, std::less<>> harness_link_contexts;
  std::uint64_t candidate_count = 0;
  std::uint64_t matched_count = 0;
  std::uint64_t unmatched_candidate_count = 0;
  std::uint64_t bus_member_expansion_count = 0;
  std::uint64_t harness_candidate_count = 0;
  std::uint64_t harness_matched_count = 0;
  std::uint64_t harness_endpoint_only_count = 0;
  std::uint64_t harness_member_expansion_count = 0;
  std::uint64_t name_resolution_test_count = 0;
  LinkBudget link_budget;
  std::uint64_t generated_string_bytes = 0;
};

// Raises a count by `amount`: ArithmeticOverflow {"inter_sheet_aggregate", "aggregate_count",
// "checked_add"} on wrapping, LimitExceeded {resource, the raised value, limit} above it.
DesignResult<void> raise_aggregate_count(std::uint64_t& count, std::uint64_t limit, std::string_view resource,
                                         std::uint64_t amount = 1);

// The matched count one more link makes: raise_aggregate_count of the result's count under
// "matched_inter_sheet_aggregate_links"; the result is not written.
DesignResult<std::uint64_t> next_matched_count(const InterSheetAggregateResult& result,
                                               const project::DesignLimits& limits);

// Room for one more link record, or AllocationFailed {phase, "inter_sheet_aggregate_links",
// the matched count the link would make}.
DesignResult<void> reserve_link(InterSheetAggregateResult& result, std::uint64_t matched);

// The pieces joined into one owned text, charged to the running total: LimitExceeded
// "generated_string_bytes" above the ceiling on one text, "total_generated_string_bytes"
// above the total; nothing is charged when a check fails.
DesignResult<std::string> join_generated_string(std::initializer_list<std::string_view> pieces,
                                                std::uint64_t per_text_limit, std::uint64_t total_limit,
                                                std::uint64_t& total);

}  // namespace norvex::design::internal::inter_sheet_aggregate::compiler_parts
