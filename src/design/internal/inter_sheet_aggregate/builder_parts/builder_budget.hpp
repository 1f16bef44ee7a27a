#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/budget.hpp"
#include "design/errors.hpp"
#include "design/internal/local_aggregate/extract/aggregate_source.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// What every step of the inter-sheet aggregate builder shares: one budget record for the work
// it counts and the texts it keeps, and the name-sorted indexes of the sheets.

inline constexpr std::string_view kBuilderPhase = "inter_sheet_aggregate_builder";
inline constexpr std::string_view kBuilderCount = "builder_count";

using AggregateBuilderBudget = StageBudget;

// Each raises its counter by `n` against its ceiling; a counter is written only when it passes.
DesignResult<void> charge_cross_references(AggregateBuilderBudget& budget, std::uint64_t n = 1);
DesignResult<void> charge_name_tests(AggregateBuilderBudget& budget, std::uint64_t n = 1);
DesignResult<void> charge_harness_member_expansion(AggregateBuilderBudget& budget);
DesignResult<void> charge_channel_expansion(AggregateBuilderBudget& budget);

// An owned copy of a text charged to the budget: refused above generated_string_bytes, then
// against the running total of total_generated_string_bytes.
DesignResult<std::string> copy_generated_string(AggregateBuilderBudget& budget, std::string_view text);
DesignResult<void> copy_generated_fields(AggregateBuilderBudget& budget,
                                         std::initializer_list<std::pair<std::string*, std::string_view>> fields);

// A list of (name, value) pairs sorted by the bytes of the names, a proper prefix first.
template <class Value>
using SortedIndex = std::vector<std::pair<std::string_view, Value>>;

// The value of the entry whose name equals `key` byte for byte.
template <class Value>
const Value* find_sorted_entry(const SortedIndex<Value>& index, std::string_view key) {
  const auto found = std::lower_bound(index.begin(), index.end(), key,
                                      [](const auto& entry, std::string_view k) { return entry.first < k; });
  if (found == index.end() || found->first != key) return nullptr;
  return &found->second;
}

// One compiled document as the builder reads it: its logical identity and its local aggregate.
struct AggregateSheet {
  std::string_view logical_identity;
  const local_aggregate::AggregateSource* aggregate = nullptr;
};

using AggregateSheetIndex = SortedIndex<const local_aggregate::AggregateSource*>;
using LocalHarnessDefinitionIndex = SortedIndex<const std::vector<local_aggregate::ResolvedHarnessDefinition>*>;

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
