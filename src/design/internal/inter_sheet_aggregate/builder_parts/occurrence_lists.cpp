/*
 * Builds the lists of child ports that harness relations hold, and groups ports by harness type
 * for one sheet entry. Adding a port finds or creates its type group, checks the group's identity
 * set, then builds an occurrence and appends it. The group list, the name index and the identity
 * sets share one numbering, so a group's position is valid in all three. Budget charges come
 * before the work they pay for, and a refused charge or failed allocation goes back to the caller
 * as an error.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/occurrence_lists.hpp"

#include <new>

#include "design/internal/budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

// The type is a separate argument, not read from the port, so a port can be listed under a type
// other than its own. The four texts are owned copies, so the result does not depend on the port's
// lifetime.
DesignResult<HarnessInterfaceOccurrence> make_harness_interface_occurrence(AggregateBuilderBudget& budget,
                                                                           std::string_view harness_type,
                                                                           const local_aggregate::AggregateItem& port) {
  HarnessInterfaceOccurrence occurrence;
  if (auto r = copy_generated_fields(budget, {{&occurrence.harness_type, harness_type},
                                              {&occurrence.source_occurrence_id, port.source_occurrence_id},
                                              {&occurrence.name, port.name},
                                              {&occurrence.object_id, port.object_id}});
      !r) {
    return platform::forward_error(r);
  }
  return occurrence;
}

DesignResult<void> push_harness_interface_occurrence(std::vector<HarnessInterfaceOccurrence>& list,
                                                     HarnessInterfaceOccurrence occurrence) {
  if (auto room = reserve_more(list, 1, kBuilderPhase, "harness_interface_occurrences"); !room) {
    return std::unexpected(allocation_failed(kBuilderPhase, "harness_interface_occurrences", 1));
  }
  list.push_back(std::move(occurrence));
  return {};
}

DesignResult<void> HarnessTypeGroups::add(AggregateBuilderBudget& budget, std::string_view harness_type,
                                          const local_aggregate::AggregateItem& port) {
  if (auto r = charge_name_tests(budget); !r) return r;
  std::size_t group = 0;
  // The lookup ignores case: after "Ctrl" has made group 0, "CTRL" lands in group 0 too and the
  // group stays spelled "Ctrl".
  if (const auto found = by_name_.find(harness_type); found != by_name_.end()) {
    group = found->second;
  } else {
    auto name = copy_generated_string(budget, harness_type);
    if (!name) return platform::forward_error(name);
    // The index keys are views of the names stored in the groups. Appending to a deque leaves its
    // elements in place, so those views stay valid; a vector could move them. The identity set is
    // added in the same step to keep positions aligned.
    if (!platform::try_allocating([&] {
      groups_.push_back({std::move(*name), {}});
      members_.emplace_back();
      by_name_.emplace(groups_.back().type_name, groups_.size() - 1);
    })) {
      return std::unexpected(allocation_failed(kBuilderPhase, "harness_type_groups", 1));
    }
    group = groups_.size() - 1;
  }
  if (auto r = charge_cross_references(budget); !r) return r;
  // A port met again ends here: its lookups were charged, but no text is copied or charged twice.
  if (members_[group].contains(port.source_occurrence_id)) return {};
  auto occurrence = make_harness_interface_occurrence(budget, harness_type, port);
  if (!occurrence) return platform::forward_error(occurrence);
  // The identity is recorded only once the occurrence exists, so a refused text charge does not
  // mark the port as held.
  if (!platform::try_allocating([&] {
    members_[group].insert(port.source_occurrence_id);
  })) {
    return std::unexpected(allocation_failed(kBuilderPhase, "harness_interface_occurrences", 1));
  }
  return push_harness_interface_occurrence(groups_[group].occurrences, std::move(*occurrence));
}

DesignResult<std::vector<HarnessInterfaceOccurrence>> copy_harness_interface_occurrences(
    AggregateBuilderBudget& budget, const std::vector<HarnessInterfaceOccurrence>& occurrences) {
  std::vector<HarnessInterfaceOccurrence> copy;
  if (occurrences.empty()) return copy;
  // Room for the whole list is taken up front, so the appends below never reallocate.
  if (auto room = reserve_items(copy, occurrences.size(), kBuilderPhase, "harness_interface_occurrences"); !room) {
    return platform::forward_error(room);
  }
  for (const HarnessInterfaceOccurrence& o : occurrences) {
    if (auto r = charge_cross_references(budget); !r) return platform::forward_error(r);
    HarnessInterfaceOccurrence c;
    if (auto r = copy_generated_fields(budget, {{&c.harness_type, o.harness_type},
                                                {&c.source_occurrence_id, o.source_occurrence_id},
                                                {&c.name, o.name},
                                                {&c.object_id, o.object_id}});
        !r) {
      return platform::forward_error(r);
    }
    copy.push_back(std::move(c));
  }
  return copy;
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
