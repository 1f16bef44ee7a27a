/*
 * Gives each published net its final id, pairs every retained plan with the nets that show it, and
 * hands nets, traces and totals to `flat`. A plan becomes a trace only if exactly one net without
 * links has its source list and exactly one linked net holds all its consumptions; otherwise it is
 * dropped without an error. Ids come first because the traces copy them. `published` is set last,
 * after every step that can fail.
 */
#include "design/internal/flattened/publication_parts/harness_traces.hpp"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <utility>

#include "design/internal/budget.hpp"
#include "design/internal/flattened/compiler_parts/net_keys.hpp"
#include "design/internal/flattened/publication_parts/typed_scalar_rows.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::flattened {
namespace {

// The published nets by their source list (for the typed scalar rows) and by each of their
// link ids (for the nets that carry consumed members), both in published order.
struct PublishedIndexes {
  // Keys point into the published nets, so that list must not grow or change while the indexes
  // live. A plan is looked up by the address of its own list, which works only because hash and
  // equality go by the texts.
  std::unordered_multimap<const std::vector<std::string>*, std::size_t, core::TextListHash, core::TextListEqual> by_sources;
  std::unordered_multimap<std::string_view, std::size_t, core::StringHash, std::equal_to<>> by_link;
};

// Equal keys come out of the map in no promised order. Sorting restores published order and puts
// repeated positions side by side, which the duplicate check in the trace loop relies on.
std::vector<std::size_t> sorted(auto range) {
  std::vector<std::size_t> positions;
  for (auto it = range.first; it != range.second; ++it) positions.push_back(it->second);
  std::sort(positions.begin(), positions.end());
  return positions;
}

bool holds(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Every consumption needs both of its nets among the sources and its link among the link ids. With
// no consumptions `all_of` would be true, so the caller skips such plans first.
bool represents(const CompiledNet& net, const RetainedHarnessTracePlan& plan) {
  if (net.source_net_ids.empty() || net.link_ids.empty()) return false;
  return std::all_of(plan.consumptions.begin(), plan.consumptions.end(), [&](const HarnessContextConsumption& c) {
    return holds(net.source_net_ids, c.physical_net_id) && holds(net.source_net_ids, c.parent_net_id) &&
           holds(net.link_ids, c.link_net_id);
  });
}

}  // namespace

DesignResult<void> represent_harness_traces(FlatConnectivity& flat, std::vector<CompiledNet> published,
                                            PublicationBudget& budget) {
  // The position makes ids unique even when names repeat: the third net, named CLK, becomes
  // "compiled_net:2:CLK".
  for (std::size_t i = 0; i < published.size(); ++i) {
    std::string index;
    append_decimal(index, static_cast<std::uint64_t>(i));
    auto id = join_generated_string({"compiled_net:", index, ":", published[i].net_name}, budget);
    if (!id) return platform::forward_error(id);
    published[i].net_id = std::move(*id);
  }

  std::vector<RetainedHarnessTracePlan> plans = std::move(flat.retained_harness_trace_plans);
  flat.retained_harness_trace_plans.clear();
  std::vector<RepresentedHarnessTrace> traces;
  if (!plans.empty()) {
    PublishedIndexes indexes;
    if (!platform::try_allocating([&] {
      for (std::size_t i = 0; i < published.size(); ++i) {
        // Nets with link ids are kept out, so they can neither match as the scalar row nor make
        // that match ambiguous.
        if (published[i].link_ids.empty()) indexes.by_sources.emplace(&published[i].source_net_ids, i);
        for (const std::string& link : published[i].link_ids) indexes.by_link.emplace(link, i);
      }
    })) {
      return std::unexpected(allocation_failed(kPublicationPhase, "represented_harness_traces", published.size()));
    }
    for (RetainedHarnessTracePlan& plan : plans) {
      const auto scalar = sorted(indexes.by_sources.equal_range(&plan.sources));
      if (scalar.size() != 1 || plan.consumptions.empty()) continue;
      std::vector<std::size_t> represented;
      // The first consumption's link is enough to find candidates, as a net lacking it could not
      // pass `represents` anyway.
      for (const std::size_t i : sorted(indexes.by_link.equal_range(plan.consumptions.front().link_net_id))) {
        // A net that lists the link id twice is indexed twice; positions 4, 4, 7 must count as two
        // nets, not three.
        if ((represented.empty() || represented.back() != i) && represents(published[i], plan)) represented.push_back(i);
      }
      if (represented.size() != 1) continue;
      if (auto room = reserve_more(traces, 1, kPublicationPhase, "represented_harness_traces"); !room) {
        return std::unexpected(allocation_failed(kPublicationPhase, "represented_harness_traces", 1));
      }
      RepresentedHarnessTrace trace;
      auto scalar_id = copy_generated(published[scalar.front()].net_id, budget);
      if (!scalar_id) return platform::forward_error(scalar_id);
      trace.scalar_net_id = std::move(*scalar_id);
      auto represented_id = copy_generated(published[represented.front()].net_id, budget);
      if (!represented_id) return platform::forward_error(represented_id);
      trace.represented_net_id = std::move(*represented_id);
      // The lookups are finished and the plan is not used again, so its lists can be moved.
      trace.sources = std::move(plan.sources);
      trace.consumptions = std::move(plan.consumptions);
      traces.push_back(std::move(trace));
    }
  }
  flat.represented_harness_traces = std::move(traces);

  auto totals = measure_net_usage(published, budget.limits());
  if (!totals) return platform::forward_error(totals);
  flat.published_totals = *totals;
  // Read after the last id has been joined or copied, so no later generation is missed.
  flat.publication_generated_string_bytes = flat.counters.total_generated_string_bytes;
  flat.publication_name_resolution_tests = flat.counters.name_resolution_candidate_tests;
  flat.published_nets = std::move(published);
  flat.published = true;
  return {};
}

}  // namespace norvex::design::internal::flattened
