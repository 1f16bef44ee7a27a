/*
 * Orders type names without regard to case, copies single entries and sorts definitions into
 * groups of one type each. Grouping works on positions and pointers, so no definition is copied.
 * The groups come out in the order in which their types first appear in the input.
 */
#include "design/internal/local_aggregate/harness_definition/support/definition_records.hpp"

#include <algorithm>

#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {

bool IgnoreCaseLess::operator()(std::string_view a, std::string_view b) const {
  return naming::compare_ignore_case(a, b) < 0;
}

DesignResult<HarnessDefinitionEntry> clone_harness_definition_entry(const HarnessDefinitionEntry& entry,
                                                                    const EntryTextResources& resources) {
  // The copier handed over here counts nothing; a caller that keeps byte totals has to charge the
  // texts itself.
  return copy_harness_definition_entry(entry, resources, [](std::string_view text, std::string_view resource) {
    return try_copy_string(text, kLocalAggregatePhase, resource);
  });
}

// The groups borrow from `definitions`, which must outlive them and not be resized meanwhile. An
// empty list gives no groups.
DesignResult<std::vector<HarnessDefinitionGroup>> group_harness_definitions(
    const std::vector<HarnessDefinition>& definitions) {
  const std::uint64_t n = definitions.size();
  std::vector<HarnessDefinitionGroup> groups;
  if (auto room = reserve_items(groups, n, kLocalAggregatePhase, "harness_groups"); !room) {
    return platform::forward_error(room);
  }
  // The positions sorted stably by type name: each run of equal names is one group with its
  // members in input order, and a group's first member is where its type first appears.
  std::vector<std::size_t> index;
  if (auto room = reserve_items(index, n, kLocalAggregatePhase, "harness_group_index"); !room) {
    return platform::forward_error(room);
  }
  for (std::size_t i = 0; i < n; ++i) index.push_back(i);
  std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
    return IgnoreCaseLess{}(definitions[a].type_name, definitions[b].type_name);
  });
  // For the types B, a, A, b the sorted positions are 1, 2, 0, 3, which gives the runs {1, 2} and
  // {0, 3}.
  for (std::size_t run = 0; run < n;) {
    std::size_t end = run + 1;
    while (end < n &&
           naming::compare_ignore_case(definitions[index[run]].type_name,
                                                  definitions[index[end]].type_name) == 0) {
      ++end;
    }
    HarnessDefinitionGroup group;
    if (auto room = reserve_items(group, end - run, kLocalAggregatePhase, "harness_group_sources", 1); !room) {
      return platform::forward_error(room);
    }
    for (std::size_t k = run; k < end; ++k) group.push_back(&definitions[index[k]]);
    groups.push_back(std::move(group));
    run = end;
  }
  // All pointers lead into one vector, so comparing them compares input positions: {0, 3} now goes
  // before {1, 2}. No two groups share a first member, so there are no ties.
  std::sort(groups.begin(), groups.end(), [](const HarnessDefinitionGroup& a, const HarnessDefinitionGroup& b) {
    return a.front() < b.front();
  });
  return groups;
}

}  // namespace norvex::design::internal::local_aggregate
