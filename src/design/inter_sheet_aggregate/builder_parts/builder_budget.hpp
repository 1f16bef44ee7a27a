#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/design_error.hpp"
#include "design/local_aggregate/extract/aggregate_source.hpp"
#include "design/local_aggregate/harness_definition/resolution.hpp"
#include "design/project/design_limits.hpp"

namespace norvex::design::inter_sheet_aggregate::builder_parts {

// What every step of the inter-sheet aggregate builder shares: one budget record for the work
// it counts and the texts it keeps, and the name-sorted indexes of the sheets.

inline constexpr std::string_view kBuilderPhase = "inter_sheet_aggregate_builder";
inline constexpr std::string_view kBuilderCount = "builder_count";

struct AggregateBuilderBudget {
  project::DesignLimits limits;
  std::uint64_t name_resolution_tests = 0;
  std::uint64_t geometric_tests = 0;
  std::uint64_t cross_references = 0;
  std::uint64_t harness_member_expansions = 0;
  std::uint64_t channel_expansions = 0;
  std::uint64_t generated_string_bytes = 0;

  // Each raises its counter by `n` against its ceiling; a counter is written only when it passes.
  DesignResult<void> cross_reference(std::uint64_t n = 1);
  DesignResult<void> name_test(std::uint64_t n = 1);
  DesignResult<void> harness_member_expansion();
  DesignResult<void> channel_expansion();
};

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

}  // namespace norvex::design::inter_sheet_aggregate::builder_parts
