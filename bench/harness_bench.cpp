// Buses and harnesses of one large synthetic sheet: the extraction of its aggregate sources,
// the resolution of its harness definitions and its connected harness context, at one and at
// ten times the size, with time, peak heap and allocations; and two definitions whose
// resolution would never end without its ceilings.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/local_aggregate/connected_context/connected_context.hpp"
#include "design/local_aggregate/extract/aggregate_extraction.hpp"
#include "design/local_aggregate/extract/aggregate_fixture.hpp"
#include "design/local_aggregate/harness_definition/resolution.hpp"
#include "design/source/source_ignore.hpp"
#include "peak_memory.hpp"

namespace {

namespace aggregate = norvex::design::local_aggregate;
using aggregate::testing::Mils;

// 200 connectors per scale step in rows of 20 (coordinates stay within what a sheet stores), each typed and with 20 entries on its
// right edge; ten signal harness lines leave each connector's first ten entries, the first of
// them running on to the attach point of the next connector, whose type it then carries. Every
// tenth connector has a D[0..1023] entry.
norvex::sch::schdoc::SchDocument harness_sheet(int scale) {
  aggregate::testing::SheetAuthor sheet;
  const int connectors = 200 * scale;
  const int columns = 20;
  for (int i = 0; i < connectors; ++i) {
    const double x = 1000.0 + (i % columns) * 3000.0;
    const double y = 3000.0 + (i / columns) * 3000.0;
    const auto connector = sheet.harness_connector({x, y}, 200, 2200, 100, 0, "T" + std::to_string(i));
    for (int k = 0; k < 20; ++k) {
      std::string name = "S" + std::to_string(k);
      if (k == 0) name = "link";
      if (k == 1 && i % 10 == 0) name = "D[0..1023]";
      sheet.harness_entry(connector, name, k + 1);
    }
    for (int k = 0; k < 10; ++k) {
      const double entry_y = y - 100.0 * (k + 1);
      // The first line of an even connector reaches the next connector's attach point.
      const double end = k == 0 && i % 2 == 0 && (i + 1) % columns != 0 ? x + 3000.0 : x + 600.0;
      sheet.signal_harness({{x + 200, entry_y}, {end, entry_y}});
    }
    sheet.net_label("N" + std::to_string(i), {x - 500, y});
  }
  return sheet.document();
}

void BM_HarnessSheet(benchmark::State& state) {
  const auto document = harness_sheet(static_cast<int>(state.range(0)));
  const auto ignore = norvex::design::source::prepare_source_ignore(document, {}).value();
  const norvex::design::project::DesignLimits limits;
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t leaves = 0;
  std::uint64_t lines = 0;
  std::uint64_t entries = 0;
  std::uint64_t components = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    const norvex::design::source::SourceExtractionContext context{"sheet.SchDoc", &document, &ignore};
    auto source = aggregate::extract_aggregate_source(context, 0, limits.geometric_candidate_tests);
    if (!source) {
      state.SkipWithError(source.error().structured().c_str());
      return;
    }
    auto resolved = aggregate::resolve_harness_definitions(source->harness_definitions, limits);
    if (!resolved) {
      state.SkipWithError(resolved.error().structured().c_str());
      return;
    }
    auto connected = aggregate::build_connected_harness_context(*source, resolved->definitions, limits, {});
    if (!connected) {
      state.SkipWithError(connected.error().structured().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    leaves = resolved->counters.leaf_count;
    lines = source->signal_harnesses.size();
    entries = 0;
    for (const auto& connector : source->connectors) entries += connector.entries.size();
    components = connected->components.size();
    benchmark::DoNotOptimize(connected);
  }
  state.counters["harness_lines"] = static_cast<double>(lines);
  state.counters["connector_entries"] = static_cast<double>(entries);
  state.counters["leaves"] = static_cast<double>(leaves);
  state.counters["components"] = static_cast<double>(components);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_HarnessSheet)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

aggregate::HarnessDefinition definition(std::string type, std::vector<std::pair<std::string, std::string>> entries) {
  aggregate::HarnessDefinition d{std::move(type), {}, "", false};
  for (auto& [name, nested] : entries) {
    d.entries.push_back({std::move(name), "", nested.empty() ? std::nullopt : std::optional<std::string>(nested)});
  }
  return d;
}

// Definitions whose leaves number 2 billion and 2^40: the resolution stops at its ceiling.
void BM_HarnessResolutionCeilings(benchmark::State& state) {
  std::vector<aggregate::HarnessDefinition> definitions;
  if (state.range(0) == 0) {
    definitions.push_back(definition("X", {{"X[0..2000000000]", ""}}));
  } else {
    for (int level = 0; level < 40; ++level) {
      const std::string next = "T" + std::to_string(level + 1);
      definitions.push_back(definition("T" + std::to_string(level), {{"l", next}, {"r", next}}));
    }
    definitions.push_back(definition("T40", {{"s", ""}}));
  }
  std::string outcome;
  for (auto _ : state) {
    auto resolved = aggregate::resolve_harness_definitions(definitions, {});
    outcome = resolved ? "resolved" : resolved.error().structured();
    benchmark::DoNotOptimize(resolved);
  }
  state.SetLabel(outcome);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_HarnessResolutionCeilings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
