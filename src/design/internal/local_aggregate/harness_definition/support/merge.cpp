#include "design/internal/local_aggregate/harness_definition/support/merge.hpp"

#include <algorithm>

#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/local_aggregate/range/bus_range.hpp"
#include "design/internal/naming/name_order.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

using naming::compare_ignore_case;
using EntryList = std::vector<const HarnessDefinitionEntry*>;

// Two entries are the same entry when their names are equal ignoring case and their nested
// types are both absent or both present and equal ignoring case; this orders by that key.
int compare_same_entry(const HarnessDefinitionEntry& a, const HarnessDefinitionEntry& b) {
  if (const auto names = compare_ignore_case(a.name, b.name); names != 0) return names < 0 ? -1 : 1;
  if (a.nested_type.has_value() != b.nested_type.has_value()) return a.nested_type.has_value() ? 1 : -1;
  if (!a.nested_type) return 0;
  const auto nested = compare_ignore_case(*a.nested_type, *b.nested_type);
  return nested < 0 ? -1 : nested > 0 ? 1 : 0;
}

std::string_view nested_or_empty(const HarnessDefinitionEntry& entry) {
  return entry.nested_type ? std::string_view(*entry.nested_type) : std::string_view();
}

// The entries of one definition that take part: named, and the first of each same entry.
DesignResult<EntryList> cleaned_entries(const HarnessDefinition& definition) {
  const std::uint64_t count = definition.entries.size();
  EntryList kept;
  if (auto room = reserve_items(kept, count, kLocalAggregatePhase, "harness_definition_entries"); !room) {
    return platform::forward_error(room);
  }
  std::vector<std::size_t> order;
  if (auto room = reserve_items(order, count, kLocalAggregatePhase, "harness_definition_entries"); !room) {
    return platform::forward_error(room);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!definition.entries[i].name.empty()) order.push_back(i);
  }
  // Sorted by key, equal keys in entry order: only the first of each run stays.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return compare_same_entry(definition.entries[a], definition.entries[b]) < 0;
  });
  std::vector<bool> keep(count, false);
  for (std::size_t k = 0; k < order.size(); ++k) {
    keep[order[k]] = k == 0 || compare_same_entry(definition.entries[order[k - 1]], definition.entries[order[k]]) != 0;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (keep[i]) kept.push_back(&definition.entries[i]);
  }
  return kept;
}

bool same_lists(const std::vector<EntryList>& lists) {
  for (std::size_t d = 1; d < lists.size(); ++d) {
    if (lists[d].size() != lists[d - 1].size()) return false;
    for (std::size_t k = 0; k < lists[d].size(); ++k) {
      if (compare_same_entry(*lists[d][k], *lists[d - 1][k]) != 0) return false;
    }
  }
  return true;
}

// Lists that agree position by position: the first list's order, each entry taking the
// spelling greatest in UTF-16 order (its name, then its nested type), the earlier of equals.
// Same entries are pairwise distinct within a list, so an entry's counterpart in the output is
// the entry at its own position.
EntryList merge_same_lists(const std::vector<EntryList>& lists) {
  EntryList merged = lists.front();
  for (std::size_t d = 1; d < lists.size(); ++d) {
    for (std::size_t k = 0; k < merged.size(); ++k) {
      const HarnessDefinitionEntry& candidate = *lists[d][k];
      const HarnessDefinitionEntry& current = *merged[k];
      std::strong_ordering order = core::compare_utf16_units(candidate.name, current.name);
      if (order == 0) order = core::compare_utf16_units(nested_or_empty(candidate), nested_or_empty(current));
      if (order > 0) merged[k] = &candidate;
    }
  }
  return merged;
}

// Whether `candidate` takes the place of `incumbent`, an entry of the same name.
bool replaces(const HarnessDefinitionEntry& candidate, const HarnessDefinitionEntry& incumbent) {
  if (candidate.nested_type.has_value() != incumbent.nested_type.has_value()) return candidate.nested_type.has_value();
  if (candidate.nested_type) {
    const auto nested = core::compare_utf16_units(*candidate.nested_type, *incumbent.nested_type);
    if (nested != 0) return nested > 0;
  }
  return core::compare_utf16_units(candidate.name, incumbent.name) > 0;
}

// Lists that differ: one entry per name (ignoring case), chosen among the entries of that name
// in selection order, sorted by name.
DesignResult<EntryList> merge_different_lists(const std::vector<EntryList>& lists) {
  const auto total = total_length(
      lists, [](const EntryList& list) -> const EntryList& { return list; }, kLocalAggregatePhase,
      "harness_definition_resolution");
  if (!total) return platform::forward_error(total);
  EntryList candidates;
  if (auto room = reserve_items(candidates, *total, kLocalAggregatePhase, "harness_definition_entries"); !room) {
    return platform::forward_error(room);
  }
  for (const EntryList& list : lists) candidates.insert(candidates.end(), list.begin(), list.end());
  // Each run of one name, in selection order, decides its entry; the runs come out sorted.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const HarnessDefinitionEntry* a, const HarnessDefinitionEntry* b) {
                     return compare_ignore_case(a->name, b->name) < 0;
                   });
  EntryList merged;
  if (auto room = reserve_items(merged, candidates.size(), kLocalAggregatePhase, "harness_definition_entries"); !room) {
    return platform::forward_error(room);
  }
  for (const HarnessDefinitionEntry* candidate : candidates) {
    if (!merged.empty() && compare_ignore_case(merged.back()->name, candidate->name) == 0) {
      if (replaces(*candidate, *merged.back())) merged.back() = candidate;
    } else {
      merged.push_back(candidate);
    }
  }
  return merged;
}

}  // namespace

DesignResult<HarnessDefinition> merge_harness_definition_group(const HarnessDefinitionGroup& group) {
  const bool any_preferred =
      std::any_of(group.begin(), group.end(), [](const HarnessDefinition* d) { return d->preferred; });
  std::vector<const HarnessDefinition*> selected;
  if (auto room = reserve_items(selected, group.size(), kLocalAggregatePhase, "harness_selected_definitions"); !room) {
    return platform::forward_error(room);
  }
  for (const HarnessDefinition* definition : group) {
    if (definition->preferred || !any_preferred) selected.push_back(definition);
  }
  platform::check_invariant(!selected.empty(), "definition groups are non-empty");

  std::vector<EntryList> lists;
  if (auto room = reserve_items(lists, selected.size(), kLocalAggregatePhase, "harness_definition_entries"); !room) {
    return platform::forward_error(room);
  }
  for (const HarnessDefinition* definition : selected) {
    auto kept = cleaned_entries(*definition);
    if (!kept) return platform::forward_error(kept);
    lists.push_back(std::move(*kept));
  }

  const HarnessDefinition* representative = selected.front();
  for (const HarnessDefinition* definition : selected) {
    if (core::compare_utf16_units(definition->type_name, representative->type_name) >= 0) representative = definition;
  }

  EntryList chosen;
  if (same_lists(lists)) {
    chosen = merge_same_lists(lists);
  } else {
    auto merged = merge_different_lists(lists);
    if (!merged) return platform::forward_error(merged);
    chosen = std::move(*merged);
  }

  HarnessDefinition out;
  if (auto room = reserve_items(out.entries, chosen.size(), kLocalAggregatePhase, "harness_definition_entries"); !room) {
    return platform::forward_error(room);
  }
  for (const HarnessDefinitionEntry* entry : chosen) {
    auto copy = clone_harness_definition_entry(*entry);
    if (!copy) return platform::forward_error(copy);
    out.entries.push_back(std::move(*copy));
  }
  auto type_name = try_copy_string(representative->type_name, kLocalAggregatePhase, "harness_definition_type");
  if (!type_name) return platform::forward_error(type_name);
  out.type_name = std::move(*type_name);
  auto identity = try_copy_string(representative->source_identity, kLocalAggregatePhase,
                                  "harness_definition_source_identity");
  if (!identity) return platform::forward_error(identity);
  out.source_identity = std::move(*identity);
  out.preferred = any_preferred;
  return out;
}

}  // namespace norvex::design::internal::local_aggregate
