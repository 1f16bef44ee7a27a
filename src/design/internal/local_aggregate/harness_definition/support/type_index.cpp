/*
 * Builds a sorted list of positions into the caller's definitions and answers type name lookups
 * from it by binary search. The build has two passes: it first sorts the positions by type name,
 * then uses that finished order to resolve the nested type of each entry. Answers are positions in
 * the caller's list, not in the sorted one.
 */
#include "design/internal/local_aggregate/harness_definition/support/type_index.hpp"

#include <algorithm>

#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

DesignResult<HarnessTypeIndex> HarnessTypeIndex::build(const std::vector<HarnessDefinition>& definitions,
                                                       std::string_view resource) {
  HarnessTypeIndex index;
  index.definitions_ = definitions;
  const std::uint64_t m = definitions.size();
  if (auto room = reserve_items(index.sorted_, m, kLocalAggregatePhase, resource); !room) {
    return platform::forward_error(room);
  }
  // Starting from input order lets the stable sort keep definitions of equal type names in that
  // order.
  for (std::size_t i = 0; i < m; ++i) index.sorted_.push_back(i);
  std::stable_sort(index.sorted_.begin(), index.sorted_.end(), [&](std::size_t a, std::size_t b) {
    return IgnoreCaseLess{}(definitions[a].type_name, definitions[b].type_name);
  });
  // Each nested entry's definition is looked up once; the walks meet it many times.
  if (auto room = reserve_items(index.targets_, m, kLocalAggregatePhase, resource); !room) {
    return platform::forward_error(room);
  }
  // This pass calls `find`, so it has to follow the sort. A definition may name its own type and
  // then gets its own position as target.
  for (const HarnessDefinition& definition : definitions) {
    std::vector<std::optional<std::size_t>> targets;
    if (auto room = reserve_items(targets, definition.entries.size(), kLocalAggregatePhase, resource); !room) {
      return platform::forward_error(room);
    }
    for (const HarnessDefinitionEntry& entry : definition.entries) {
      // Plain entries get an empty slot too, which keeps targets aligned with entries by position.
      // A nested type without a definition looks the same.
      targets.push_back(entry.nested_type ? index.find(*entry.nested_type) : std::nullopt);
    }
    index.targets_.push_back(std::move(targets));
  }
  return index;
}

std::optional<std::size_t> HarnessTypeIndex::find(std::string_view name) const {
  const auto definitions = definitions_;
  const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), name, [&](std::size_t d, std::string_view n) {
    return IgnoreCaseLess{}(definitions[d].type_name, n);
  });
  // The search stops at the first type name not less than `name`, which may be another one: with
  // "Cable" and "Power" indexed, "Data" stops at "Power" and finds nothing.
  if (at == sorted_.end() || naming::compare_ignore_case(definitions[*at].type_name, name) != 0) {
    return std::nullopt;
  }
  return *at;
}

}  // namespace norvex::design::internal::local_aggregate
