#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/errors.hpp"
#include "design/internal/local_aggregate/harness_definition/support/definition_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::local_aggregate {

// One step of the way from a resolved definition down to a leaf: the entry taken (for the
// last step of a bus member, the range expression itself) and the type that owns it.
struct HarnessPathStep {
  std::string entry_name;
  std::string definition_type;
};

// One scalar reached from a definition. A member of a bus range entry carries its position in
// the range's order and its name (prefix and number).
struct ResolvedHarnessLeaf {
  std::optional<std::uint64_t> member_index;
  std::vector<HarnessPathStep> path;
  std::string source_identity;  // of the entry that made the leaf
  std::optional<std::string> member_name;
};
using HarnessLeaf = ResolvedHarnessLeaf;

// One merged definition of a type with the leaves it resolves to, depth first in entry order.
struct ResolvedHarnessDefinition {
  std::string type_name;
  std::vector<HarnessDefinitionEntry> entries;
  std::vector<ResolvedHarnessLeaf> leaves;
  std::string source_identity;
  bool preferred = false;
};

// The resource of an overflow of the resolution's counters.
inline constexpr std::string_view kResolutionOverflow = "harness_definition_resolution";

// What a resolution did: nested entries met, leaves made, bus members expanded, and the bytes
// of every text it copied or generated. The project stage adds up those of all its calls.
struct HarnessResolutionCounters {
  std::uint64_t nested_type_visits = 0;
  std::uint64_t leaf_count = 0;
  std::uint64_t bus_member_count = 0;
  std::uint64_t string_bytes = 0;
};

// Raises one of the counters by `amount`: ArithmeticOverflow {"local_aggregate",
// kResolutionOverflow} when it would wrap, the counter then unchanged.
DesignResult<void> raise_resolution_count(std::uint64_t& counter, std::uint64_t amount);

struct HarnessResolution {
  std::vector<ResolvedHarnessDefinition> definitions;  // one per type, in group order
  HarnessResolutionCounters counters;
};

// Groups and merges the definitions by type and resolves each merged definition into its
// leaves: a nested entry is walked through the definition of its type (found ignoring case),
// unless that definition is already on the way down, and a bus range entry gives one leaf per
// member. A type reached along two ways is walked twice.
//
// A few nested types can stand for more leaves than memory holds, so the walk is first made
// without building anything: the nested entries met count against total_cross_references, the
// leaves against total_harness_member_expansions and the text bytes against
// total_generated_string_bytes, and only a resolution within all three is built.
DesignResult<HarnessResolution> resolve_harness_definitions(const std::vector<HarnessDefinition>& definitions,
                                                            const project::DesignLimits& limits);

}  // namespace norvex::design::internal::local_aggregate
