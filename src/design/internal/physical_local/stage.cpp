/*
 * Turns each logical local net into one physical net per occurrence of its logical document. The
 * run checks the component bindings and builds its lookup tables, then counts the nets it will
 * make, so that too many are refused before the list is allocated. The main loop takes the nets in
 * input order and, within a net, the occurrences in row order, which fixes the order of the
 * result. One set of counters carries the string and name-test usage from net to net. The first
 * failure ends the run without a partial result.
 */
#include "design/internal/physical_local/stage.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

#include "design/internal/budget.hpp"
#include "design/internal/physical_local/designator_format.hpp"
#include "design/internal/physical_local/generated_strings.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_local {

// Adds one finished net to the running counts. The sums live in a local table until the last check
// has passed, so a failure leaves `counts` as it was.
DesignResult<void> accumulate_physical_net_projection_counts(PhysicalNetProjectionCounts& counts,
                                                             const compiled_net::CompiledNet& net,
                                                             const project::DesignLimits& limits) {
  // A net's items are its merge name sources and every item list; its drawn items (lines and
  // graphical artifacts) are counted again as the links they become. Every sum is made before
  // any ceiling is compared, so an overflow wins over a ceiling.
  const std::uint64_t drawn = net.lines.size() + net.graphical_artifacts().size();
  // With 2 merge names, 3 active items, 1 line and nothing else, `drawn` is 1 and `items` is 6:
  // the line adds to both net_items and graphical_artifact_links.
  const std::uint64_t items = net.scalar_merge_name_sources.size() + net.active_items.size() +
                              net.removed_items.size() + net.removed_harness_entries().size() + drawn;
  struct Step {
    std::uint64_t total;
    std::uint64_t add;
    std::uint64_t limit;
    std::string_view resource;
  };
  // The row order decides which ceiling is reported when several are passed, and it must match the
  // field order of the counts, which are written back by position at the end.
  Step steps[] = {{counts.compiled_nets, 1, limits.compiled_nets, "compiled_nets"},
                  {counts.terminals, net.terminals.size(), limits.terminals, "terminals"},
                  {counts.endpoints, net.endpoints.size(), limits.endpoints, "endpoints"},
                  {counts.net_items, items, limits.net_items, "net_items"},
                  {counts.graphical_artifact_links, drawn, limits.graphical_artifact_links, "graphical_artifact_links"}};
  for (Step& step : steps) {
    auto sum = add_projection_count(step.total, step.add);
    if (!sum) return platform::forward_error(sum);
    step.total = *sum;
  }
  for (const Step& step : steps) {
    if (step.total > step.limit) return std::unexpected(limit_exceeded(kPhysicalLocalPhase, step.resource, step.total, step.limit));
  }
  counts = {steps[0].total, steps[1].total, steps[2].total, steps[3].total, steps[4].total};
  return {};
}

DesignResult<PhysicalLocalStageResult> run_physical_local_stage(const PhysicalLocalStageInput& input,
                                                                const project::DesignLimits& limits) {
  if (auto owned = check_physical_component_owner(input.bindings, input.physical); !owned) {
    return platform::forward_error(owned);
  }
  auto bindings = bind_physical_components(input.bindings);
  if (!bindings) return platform::forward_error(bindings);
  auto repeats = bind_harness_repeats(input.options.harness_repeat_bindings, input.physical.rows.documents, limits);
  if (!repeats) return platform::forward_error(repeats);
  auto first_children = project_physical_rows(input.logical);
  if (!first_children) return platform::forward_error(first_children);

  // The occurrence rows of each logical document in row order, so that a net finds its
  // occurrences without a walk over every row.
  const std::size_t documents = input.logical.documents.size();
  // The range of document d in `rows` will run from first_row[d] up to first_row[d + 1]. Counts
  // are stored one slot to the right so that the running sum turns them into starts: with 1 and 2
  // occurrences the array goes from 0, 1, 2 to 0, 1, 3, and document 1 owns slots 1 and 2.
  std::vector<std::uint64_t> first_row(documents + 1, 0);
  for (const auto& row : input.physical.occurrences) {
    if (row.logical_document < documents) ++first_row[row.logical_document + 1];
  }
  for (std::size_t d = 0; d < documents; ++d) first_row[d + 1] += first_row[d];
  std::vector<const physical_hierarchy::PhysicalOccurrenceRow*> rows(first_row[documents]);
  {
    // A copy of the starts serves as write cursors, since first_row itself is still needed for the
    // lookups below. The last element is the total and not a start, so it is left out.
    std::vector<std::uint64_t> next(first_row.begin(), first_row.end() - 1);
    for (const auto& row : input.physical.occurrences) {
      if (row.logical_document < documents) rows[next[row.logical_document]++] = &row;
    }
  }
  // A net counts once per occurrence of its document: two nets on a document with three
  // occurrences give 6.
  std::uint64_t count = 0;
  for (const PhysicalLocalNetEntry& entry : input.nets) {
    if (entry.logical_document_index >= documents) continue;  // refused by the source check below
    auto sum = add_projection_count(
        count, first_row[entry.logical_document_index + 1] - first_row[entry.logical_document_index]);
    if (!sum) return platform::forward_error(sum);
    count = *sum;
  }
  if (count > limits.compiled_nets) {
    return std::unexpected(limit_exceeded(kPhysicalLocalPhase, "compiled_nets", count, limits.compiled_nets));
  }
  auto list = new_physical_local_net_list(count);
  if (!list) return platform::forward_error(list);
  auto power_names = collect_local_power_names(input.nets, limits.endpoints);
  if (!power_names) return platform::forward_error(power_names);
  // The indexes are held in optionals because their constructors allocate and so have to run
  // inside the checked step; after it both are set.
  std::optional<LocalPowerNameIndex> power_index_built;
  std::optional<NetNameAnnotationIndex> annotations_built;
  if (!platform::try_allocating([&] {
        power_index_built.emplace(*power_names);
        annotations_built.emplace(input.options.net_name_annotations);
      })) {
    return std::unexpected(allocation_failed(kPhysicalLocalPhase, "physical_local_name_indexes",
                                             power_names->size() + input.options.net_name_annotations.size()));
  }
  const LocalPowerNameIndex& power_index = *power_index_built;
  const NetNameAnnotationIndex& annotations = *annotations_built;
  // This points at `first_children`, which therefore has to live until the last net is compiled.
  const NameSourceHierarchy hierarchy{input.logical.sheet_symbols, &input.physical, &*first_children};

  PhysicalLocalStageResult result{std::move(*list)};
  // The counters start from what the caller has already used, so the name-test ceiling covers that
  // share too, and the totals handed back at the end include it.
  PhysicalLocalCounters counters{input.generated_string_bytes_used, input.candidate_tests_used, false};
  // Every occurrence of a physical document shares the one text of its id.
  std::vector<core::SharedText> document_texts;
  if (!platform::try_allocating([&] { document_texts.resize(input.physical.rows.documents.size()); })) {
    return std::unexpected(allocation_failed(kPhysicalLocalPhase, "physical_item_document_id",
                                             input.physical.rows.documents.size()));
  }
  for (const PhysicalLocalNetEntry& entry : input.nets) {
    if (auto checked = check_physical_local_sources(*entry.net, entry.logical_document_index, input.logical.documents);
        !checked) {
      return platform::forward_error(checked);
    }
    // The flag does not depend on the occurrence, so it is found once per logical net, and its
    // comparisons are charged once as well.
    auto keep = name_absent_ignore_case(*entry.net, entry.logical_document_index, power_index,
                                        input.options.effective_net_identifier_scope,
                                        limits.name_resolution_candidate_tests,
                                        counters.name_resolution_candidate_tests_used);
    if (!keep) return platform::forward_error(keep);
    counters.keep_name = *keep;
    // The source check has to come before this loop, because an index past the documents would
    // read outside first_row.
    for (std::uint64_t r = first_row[entry.logical_document_index]; r < first_row[entry.logical_document_index + 1];
         ++r) {
      auto context = align_physical_occurrences(*rows[r], input.physical, *bindings, input.options, annotations, limits,
                                                &document_texts);
      if (!context) return platform::forward_error(context);
      // The net is built in its place in the list; a failure gives the list up with it.
      compiled_net::CompiledNet& physical = result.nets.emplace_back();
      auto after = compile_physical_local_net_into(physical, *entry.net, *context, hierarchy, *repeats, counters);
      if (!after) return platform::forward_error(after);
      counters = *after;
      if (auto counted = accumulate_physical_net_projection_counts(result.counts, physical, limits); !counted) {
        return platform::forward_error(counted);
      }
    }
  }
  result.generated_string_bytes_used = counters.total_generated_string_bytes_used;
  result.candidate_tests_used = counters.name_resolution_candidate_tests_used;
  return result;
}

}  // namespace norvex::design::internal::physical_local
