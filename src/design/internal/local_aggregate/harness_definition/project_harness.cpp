/*
 * Copies harness definition entries while counting their text against shared totals, and checks
 * whether following nested types from a given type leads back to a starting definition. The cycle
 * check is prepared once by make and can then be run for many starts, reusing its type index,
 * marks and frame stack. Both parts draw on the caller's HarnessResolutionCounters and stop with
 * an error when a count cannot be raised.
 */
#include "design/internal/local_aggregate/harness_definition/project_harness.hpp"

#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

DesignResult<std::string> counted_copy(std::string_view text, HarnessResolutionCounters& totals,
                                       std::string_view resource) {
  // The bytes are counted before the copy, so text that exceeds the limit is never allocated.
  if (auto raised = raise_resolution_count(totals.string_bytes, text.size()); !raised) return platform::forward_error(raised);
  return try_copy_string(text, kLocalAggregatePhase, resource);
}

}  // namespace

DesignResult<HarnessDefinitionEntry> collect_project_harness_definition_entries(const HarnessDefinitionEntry& entry,
                                                                                HarnessResolutionCounters& totals) {
  return copy_harness_definition_entry(
      entry,
      {"project_harness_definition_entry", "project_harness_definition_nested_type",
       "project_harness_definition_entry_source_identity"},
      [&](std::string_view text, std::string_view resource) { return counted_copy(text, totals, resource); });
}

DesignResult<ProjectHarnessCycleCheck> ProjectHarnessCycleCheck::make(const std::vector<HarnessDefinition>& definitions) {
  ProjectHarnessCycleCheck check;
  // Only the address is kept: the vector must outlive the check and keep its order, because the
  // marks and frames refer to definitions by position.
  check.definitions_ = &definitions;
  auto index = HarnessTypeIndex::build(definitions, "project_harness_cycle_seen");
  if (!index) return platform::forward_error(index);
  check.index_ = std::move(*index);
  const std::uint64_t m = definitions.size();
  if (auto room = reserve_items(check.marks_, m, kLocalAggregatePhase, "project_harness_cycle_seen"); !room) {
    return platform::forward_error(room);
  }
  check.marks_.assign(m, 0);
  if (auto room = reserve_items(check.frames_, m, kLocalAggregatePhase, "project_harness_cycle_seen"); !room) {
    return platform::forward_error(room);
  }
  return check;
}

DesignResult<bool> ProjectHarnessCycleCheck::check_project_harness_cycle(std::size_t start,
                                                                        std::string_view type_name,
                                                                        HarnessResolutionCounters& totals) {
  // A new number makes the marks of earlier checks stale at once, so nothing has to be cleared
  // between runs.
  ++check_number_;
  frames_.clear();
  // One look at a type: true when it is the start; a type not seen before in this check is
  // then explored through its entries.
  const auto look = [&](std::optional<std::size_t> found) -> DesignResult<bool> {
    // Each look is counted, including those at unknown or already seen types, so the limit bounds
    // the edges followed and not just the definitions explored.
    if (auto raised = raise_resolution_count(totals.nested_type_visits, 1); !raised) return platform::forward_error(raised);
    if (!found) return false;
    // The start is tested before the marks and is never pushed, so any path back to it ends the
    // check.
    if (*found == start) return true;
    // Stops loops that do not pass through the start: with B and C nesting each other, the second
    // look at B is dropped instead of repeating forever.
    if (marks_[*found] == check_number_) return false;
    marks_[*found] = check_number_;
    frames_.push_back({*found, 0});  // each definition at most once: the room reserved suffices
    return false;
  };
  // The result is returned early both for an error and for true, so a type that names the start
  // directly is settled after one look.
  auto looked = look(index_->find(type_name));
  if (!looked || *looked) return looked;
  // An explicit stack replaces recursion, so deep nesting cannot exhaust the call stack. For start
  // A and type B, where B nests C and C nests A, the looks at B, C and A count three visits and
  // the third returns true.
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    const HarnessDefinition& definition = (*definitions_)[frame.definition];
    while (frame.next < definition.entries.size() && !definition.entries[frame.next].nested_type) ++frame.next;
    if (frame.next == definition.entries.size()) {
      frames_.pop_back();
      continue;
    }
    // next moves on before the look, so when a deeper frame is popped this definition resumes at
    // its following entry.
    const std::optional<std::size_t> target = index_->target(frame.definition, frame.next++);
    looked = look(target);
    if (!looked || *looked) return looked;
  }
  return false;
}

}  // namespace norvex::design::internal::local_aggregate
