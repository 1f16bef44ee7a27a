/*
 * Makes a deep copy of a resolved harness definition that carries just the leaves the caller
 * selected. Entries come first, then the selected leaves with their paths, then the definition's
 * own names, and the texts are charged to the budget as they are copied. The copy stays local
 * until the end, so an error returns no partial definition.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/fallback_definitions.hpp"

#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

DesignResult<local_aggregate::ResolvedHarnessDefinition> build_fallback_harness_definition(
    AggregateBuilderBudget& budget, const local_aggregate::ResolvedHarnessDefinition& source,
    const std::vector<const local_aggregate::HarnessLeaf*>& leaves) {
  local_aggregate::ResolvedHarnessDefinition copy;
  if (auto room =
          reserve_items(copy.entries, source.entries.size(), kBuilderPhase, "fallback_harness_definition_entries");
      !room) {
    return platform::forward_error(room);
  }
  // Every entry is copied, even one whose leaves were left out: a source with 3 entries and 5
  // leaves, 2 of them selected, gives 3 entries and 2 leaves.
  for (const local_aggregate::HarnessDefinitionEntry& entry : source.entries) {
    local_aggregate::HarnessDefinitionEntry e;
    auto name = copy_generated_string(budget, entry.name);
    if (!name) return platform::forward_error(name);
    e.name = std::move(*name);
    // A missing nested type stays missing rather than becoming an empty string.
    if (entry.nested_type) {
      auto nested = copy_generated_string(budget, *entry.nested_type);
      if (!nested) return platform::forward_error(nested);
      e.nested_type = std::move(*nested);
    }
    auto identity = copy_generated_string(budget, entry.source_identity);
    if (!identity) return platform::forward_error(identity);
    e.source_identity = std::move(*identity);
    copy.entries.push_back(std::move(e));
  }
  if (auto room = reserve_items(copy.leaves, leaves.size(), kBuilderPhase, "fallback_harness_definition_leaves");
      !room) {
    return platform::forward_error(room);
  }
  // The pointers must not be null. The leaves keep the order of the list, and a pointer listed
  // twice is copied twice.
  for (const local_aggregate::HarnessLeaf* leaf : leaves) {
    local_aggregate::HarnessLeaf l;
    l.member_index = leaf->member_index;
    if (auto room = reserve_items(l.path, leaf->path.size(), kBuilderPhase, "fallback_harness_definition_path");
        !room) {
      return platform::forward_error(room);
    }
    // The steps keep the source order, which harness_leaf_name relies on when it takes the last
    // step's name.
    for (const local_aggregate::HarnessPathStep& step : leaf->path) {
      local_aggregate::HarnessPathStep s;
      if (auto r = copy_generated_fields(
              budget, {{&s.entry_name, step.entry_name}, {&s.definition_type, step.definition_type}});
          !r) {
        return platform::forward_error(r);
      }
      l.path.push_back(std::move(s));
    }
    // The absence of a member name is kept too, since harness_leaf_name then falls back to the
    // path.
    if (leaf->member_name) {
      auto name = copy_generated_string(budget, *leaf->member_name);
      if (!name) return platform::forward_error(name);
      l.member_name = std::move(*name);
    }
    auto further = copy_generated_string(budget, leaf->source_identity);
    if (!further) return platform::forward_error(further);
    l.source_identity = std::move(*further);
    copy.leaves.push_back(std::move(l));
  }
  if (auto r = copy_generated_fields(
          budget, {{&copy.type_name, source.type_name}, {&copy.source_identity, source.source_identity}});
      !r) {
    return platform::forward_error(r);
  }
  copy.preferred = source.preferred;
  return copy;
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
