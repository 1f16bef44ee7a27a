/*
 * Builds the inter-sheet aggregate model from sheet symbols, physical rows and the sheets' local
 * aggregates. Limits and input sizes are checked first, then the sheets are indexed by logical
 * identity and their harness definitions merged. After that come port type inference, sheet entry
 * relations, completion of occurrence types and repeat bindings, in that order, because later
 * passes take what earlier ones wrote. One budget runs through these passes, starting from what
 * the merge used, and the first failure ends the build with its error.
 */
#include "design/internal/project/design_limits.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/aggregate_builder.hpp"

#include <algorithm>

#include "core/special_members.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/builder_lookups.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/entry_relations.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/harness_relations.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/port_types.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/project_definitions.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/repeat_bindings.hpp"
#include "design/internal/local_aggregate/connected_context/connected_context.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {

NORVEX_DEFAULT_COPY_MOVE(InterSheetAggregateModel);
namespace {

// An overflowing sum is reported under the builder's general count resource, before the total is
// compared with the limit of its own name.
DesignResult<void> add(std::uint64_t& total, std::uint64_t amount) {
  return add_checked(total, amount, kBuilderPhase, kBuilderCount);
}

// A value equal to the ceiling passes; a ceiling of 0 admits only 0.
DesignResult<void> check_size(std::uint64_t value, std::uint64_t ceiling, std::string_view resource) {
  if (value > ceiling) return std::unexpected(limit_exceeded(kBuilderPhase, resource, value, ceiling));
  return {};
}

DesignResult<void> check_inputs(const std::vector<logical_hierarchy::LogicalSheetSymbol>& sheet_symbols,
                                const physical_hierarchy::PhysicalRows& physical,
                                const std::vector<AggregateSheet>& sheets, const project::DesignLimits& limits) {
  std::uint64_t items = 0;
  std::uint64_t records = 0;
  for (const AggregateSheet& sheet : sheets) {
    if (auto r = add(items, sheet.aggregate->items.size()); !r) return r;
    for (const local_aggregate::HarnessDefinition& definition : sheet.aggregate->harness_definitions) {
      if (auto r = add(records, 1); !r) return r;
      if (auto r = add(records, definition.entries.size()); !r) return r;
    }
  }
  // Records are definitions, their entries and the items together: a sheet with 5 items and one
  // definition of 3 entries gives 1 + 3 + 5 = 9 records but 5 items.
  if (auto r = add(records, items); !r) return r;
  // The order decides the error when several limits are exceeded: the first in this list is the
  // one named.
  for (const auto& [value, ceiling, resource] :
       {std::tuple{std::uint64_t{sheets.size()}, limits.schematic_documents, "schematic_documents"},
        std::tuple{std::uint64_t{sheet_symbols.size()}, limits.sheet_symbols, "sheet_symbols"},
        std::tuple{std::uint64_t{physical.documents.size()}, limits.physical_documents, "physical_documents"},
        std::tuple{std::uint64_t{physical.sheet_symbols.size()}, limits.physical_sheet_symbols,
                   "physical_sheet_symbols"},
        std::tuple{items, limits.net_items, "aggregate_items"},
        std::tuple{records, limits.total_source_records, "total_source_records"}}) {
    if (auto r = check_size(value, ceiling, resource); !r) return r;
  }
  return {};
}

// Sorting puts equal identities next to each other, so one pass over neighbours finds a duplicate.
// Starting at 1 lets an empty index or a single entry through. The template serves indexes with
// different mapped values.
template <class Value>
DesignResult<void> sort_unique(SortedIndex<Value>& index) {
  std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < index.size(); ++i) {
    if (index[i - 1].first == index[i].first) {
      return std::unexpected(
          invariant_failed(kBuilderPhase, "aggregate sheets require unique nonempty logical identities"));
    }
  }
  return {};
}

// The result points into `contexts`, which the caller owns: it must start empty, outlive the
// returned sheets and not grow after this call.
DesignResult<ConnectedHierarchySheets> build_connected_hierarchy_sheets(
    const AggregateSheetIndex& sheet_index,
    const std::vector<local_aggregate::ResolvedHarnessDefinition>& project_definitions, AggregateBuilderBudget& budget,
    std::vector<local_aggregate::ConnectedHarnessContext>& contexts) {
  if (auto r = charge_cross_references(budget, sheet_index.size()); !r) return platform::forward_error(r);
  ConnectedHierarchySheets sheets;
  if (auto room = reserve_items(sheets, sheet_index.size(), kBuilderPhase, "connected_hierarchy_sheets"); !room) {
    return platform::forward_error(room);
  }
  // Room for all the contexts is taken before the loop because addresses of its elements are kept.
  // A push_back that moved the vector to new storage would leave the earlier pointers dangling.
  if (auto room = reserve_items(contexts, sheet_index.size(), kBuilderPhase, "connected_hierarchy_sheets"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& [identity, aggregate] : sheet_index) {
    // Each context starts from the totals used so far and returns new totals, which is why they
    // are assigned below and not added. With 10 cross references used and 3 more needed, 13 comes
    // back and the next sheet starts at 13.
    const local_aggregate::AggregateCounters counters{budget.geometric_candidate_tests_used, budget.name_resolution_candidate_tests_used,
                                                      budget.total_cross_references_used, budget.total_generated_string_bytes_used};
    auto context =
        local_aggregate::build_connected_harness_context(*aggregate, project_definitions, budget.limits, counters);
    if (!context) return platform::forward_error(context);
    budget.geometric_candidate_tests_used = context->counters.geometric_candidate_tests;
    budget.name_resolution_candidate_tests_used = context->counters.name_resolution_candidate_tests;
    budget.total_cross_references_used = context->counters.total_cross_references;
    budget.total_generated_string_bytes_used = context->counters.total_generated_string_bytes;
    contexts.push_back(std::move(*context));
    // The address is taken after the move into the vector; the local result ends with this
    // iteration.
    sheets.emplace_back(identity, &contexts.back());
  }
  return sheets;
}

}  // namespace

DesignResult<InterSheetAggregateModel> build_inter_sheet_aggregate(
    const std::vector<logical_hierarchy::LogicalSheetSymbol>& sheet_symbols,
    const physical_hierarchy::PhysicalRows& physical, const std::vector<AggregateSheet>& aggregate_sheets,
    const project::DesignLimits& given) {
  auto validated = project::validate_design_limits(given);
  if (!validated) return platform::forward_error(validated);
  // From here on the validated limits are used, not the ones given.
  const project::DesignLimits& limits = *validated;
  if (auto r = check_inputs(sheet_symbols, physical, aggregate_sheets, limits); !r) {
    return platform::forward_error(r);
  }

  AggregateSheetIndex sheet_index;
  if (auto room = reserve_items(sheet_index, aggregate_sheets.size(), kBuilderPhase, "aggregate_sheet_index"); !room) {
    return platform::forward_error(room);
  }
  for (const AggregateSheet& sheet : aggregate_sheets) {
    // An empty identity is refused here and a repeated one by sort_unique below, with the same
    // message.
    if (sheet.logical_identity.empty()) {
      return std::unexpected(
          invariant_failed(kBuilderPhase, "aggregate sheets require unique nonempty logical identities"));
    }
    sheet_index.emplace_back(sheet.logical_identity, sheet.aggregate);
  }
  if (auto r = sort_unique(sheet_index); !r) return platform::forward_error(r);

  // Kept in the order of aggregate_sheets, not of the sorted index, because the merge results are
  // matched back to the sheets by position.
  std::vector<const std::vector<local_aggregate::HarnessDefinition>*> providers;
  if (auto room = reserve_items(providers, aggregate_sheets.size(), kBuilderPhase, "project_harness_definition_groups");
      !room) {
    return platform::forward_error(room);
  }
  for (const AggregateSheet& sheet : aggregate_sheets) providers.push_back(&sheet.aggregate->harness_definitions);
  auto merged = merge_project_harness_definitions(providers, limits);
  if (!merged) return platform::forward_error(merged);
  // The loop below reads per_provider[i] for each sheet, so a different size would pair
  // definitions with the wrong sheet or read past the end.
  if (merged->per_provider.size() != aggregate_sheets.size()) {
    return std::unexpected(
        invariant_failed(kBuilderPhase, "project harness provider results must align with aggregate sheets"));
  }
  LocalHarnessDefinitionIndex local_definitions;
  if (auto room =
          reserve_items(local_definitions, aggregate_sheets.size(), kBuilderPhase, "local_harness_definition_index");
      !room) {
    return platform::forward_error(room);
  }
  for (std::size_t i = 0; i < aggregate_sheets.size(); ++i) {
    // Points into `merged`, whose per_provider must stay in place until the relations are built.
    local_definitions.emplace_back(aggregate_sheets[i].logical_identity, &merged->per_provider[i]);
  }
  // No duplicate check is needed: these are the same identities that sort_unique has already found
  // to be unique.
  std::sort(local_definitions.begin(), local_definitions.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  // What the merge consumed counts against the same ceilings as the passes that follow, so the
  // budget opens with its totals instead of zero.
  AggregateBuilderBudget budget{.limits = limits,
                                .total_generated_string_bytes_used = merged->counters.string_bytes,
                                .total_cross_references_used = merged->counters.nested_type_visits,
                                .total_harness_member_expansions_used = merged->counters.leaf_count};
  if (budget.total_generated_string_bytes_used > limits.total_generated_string_bytes) {
    return std::unexpected(limit_exceeded(kBuilderPhase, "total_generated_string_bytes", budget.total_generated_string_bytes_used,
                                          limits.total_generated_string_bytes));
  }

  InterSheetAggregateModel model;
  // A reference into `merged`, not a copy. The move into the model near the end must therefore
  // stay after the last pass that reads the definitions.
  const std::vector<local_aggregate::ResolvedHarnessDefinition>& project_definitions = merged->project_definitions;
  auto project_types = DefinitionTypeIndex::build(project_definitions);
  if (!project_types) return platform::forward_error(project_types);
  BuilderLookups lookups;
  PortTypeLists port_types{model.inferred_port_harness_types, model.traced_typed_port_occurrences, {}, {}};
  if (auto r = infer_port_harness_types(port_types, budget, lookups, sheet_symbols, sheet_index, *project_types); !r) {
    return platform::forward_error(r);
  }
  {
    // Declared before `connected`, which points into it, so it is destroyed after it. The
    // enclosing block frees these contexts, along with the relation list and fallback state,
    // before the remaining passes run.
    std::vector<local_aggregate::ConnectedHarnessContext> contexts;
    auto connected = build_connected_hierarchy_sheets(sheet_index, project_definitions, budget, contexts);
    if (!connected) return platform::forward_error(connected);
    HarnessRelationList harness_relations(model.harness_relations);
    FallbackState fallback{port_types, model.fallback_sheet_entry_definitions, {}};
    const EntryRelationInputs inputs{sheet_symbols,  sheet_index,       project_definitions,
                                     *project_types, local_definitions, *connected};
    if (auto r =
            relate_sheet_entry_interfaces(model.bus_relations, harness_relations, fallback, budget, lookups, inputs);
        !r) {
      return platform::forward_error(r);
    }
  }
  // Has to follow the block above, which fills model.harness_relations, and precede the repeat
  // bindings, which read those relations.
  if (auto r = complete_occurrence_harness_types(model.harness_relations, port_types, budget); !r) {
    return platform::forward_error(r);
  }
  auto bindings =
      build_harness_repeat_bindings(sheet_symbols, physical, sheet_index, model.harness_relations, budget, lookups);
  if (!bindings) return platform::forward_error(bindings);
  model.harness_repeat_bindings = std::move(*bindings);
  // Nothing reads the merged definitions after this point, so they are moved rather than copied.
  model.project_harness_definitions = std::move(merged->project_definitions);
  model.name_resolution_candidate_tests = budget.name_resolution_candidate_tests_used;
  // Includes the bytes generated by the merge, since the budget started from them.
  model.generated_string_bytes = budget.total_generated_string_bytes_used;
  return model;
}

}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
