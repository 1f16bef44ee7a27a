// Buses and harnesses of one large synthetic sheet, at one and at ten times the size: the
// extraction of its aggregate sources, the resolution of its harness definitions and its
// connected harness context, each with time, peak heap and allocations; and two definitions
// whose resolution would never end without its ceilings.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/internal/local_aggregate/connected_context/connected_context.hpp"
#include "design/internal/local_aggregate/extract/aggregate_extraction.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "peak_memory.hpp"

namespace {

namespace aggregate = norvex::design::internal::local_aggregate;
using aggregate::testing::Mils;

// 200 connectors per scale step in rows of 20 (coordinates stay within what a sheet stores),
// each typed and with 20 entries on its right edge; ten signal harness lines leave each
// connector's first ten entries, the first of them running on to the attach point of the next
// connector, whose type it then carries. Every tenth connector has a D[0..1023] entry.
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

struct HarnessSheet {
  norvex::sch::schdoc::SchDocument document;
  norvex::design::internal::source::SourceIgnore ignore;
};

const HarnessSheet& cached_sheet(int scale) {
  static std::map<int, HarnessSheet> sheets;
  auto found = sheets.find(scale);
  if (found == sheets.end()) {
    auto document = harness_sheet(scale);
    auto ignore = norvex::design::internal::source::prepare_source_ignore(document, {}).value();
    found = sheets.emplace(scale, HarnessSheet{std::move(document), std::move(ignore)}).first;
  }
  return found->second;
}

norvex::design::DesignResult<aggregate::AggregateSource> extract(benchmark::State& state, const HarnessSheet& sheet) {
  const norvex::design::internal::source::SourceExtractionContext context{"sheet.SchDoc", &sheet.document, &sheet.ignore};
  auto source =
      aggregate::extract_aggregate_source(context, 0, norvex::design::internal::project::DesignLimits{}.geometric_candidate_tests);
  if (!source) state.SkipWithError(source.error().structured().c_str());
  return source;
}

void report(benchmark::State& state, const norvex::bench::AllocationScope& scope) {
  state.counters["allocations"] = static_cast<double>(scope.allocations());
  state.counters["peak_heap_MiB"] = static_cast<double>(scope.peak_bytes()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

// The extraction of the sheet's aggregate sources.
void BM_HarnessExtraction(benchmark::State& state) {
  const HarnessSheet& sheet = cached_sheet(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto source = extract(state, sheet);
    if (!source) return;
    std::uint64_t entries = 0;
    for (const auto& connector : source->connectors) entries += connector.entries.size();
    state.counters["harness_lines"] = static_cast<double>(source->signal_harnesses.size());
    state.counters["connector_entries"] = static_cast<double>(entries);
    report(state, scope);
  }
}
BENCHMARK(BM_HarnessExtraction)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// The resolution of the definitions the sheet's connectors state.
void BM_HarnessResolution(benchmark::State& state) {
  const HarnessSheet& sheet = cached_sheet(static_cast<int>(state.range(0)));
  auto source = extract(state, sheet);
  if (!source) return;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto resolved = aggregate::resolve_harness_definitions(source->harness_definitions, {});
    if (!resolved) {
      state.SkipWithError(resolved.error().structured().c_str());
      return;
    }
    state.counters["leaves"] = static_cast<double>(resolved->counters.leaf_count);
    report(state, scope);
  }
}
BENCHMARK(BM_HarnessResolution)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// The connected harness context of the extracted and resolved sheet.
void BM_HarnessContext(benchmark::State& state) {
  const HarnessSheet& sheet = cached_sheet(static_cast<int>(state.range(0)));
  auto source = extract(state, sheet);
  if (!source) return;
  auto resolved = aggregate::resolve_harness_definitions(source->harness_definitions, {});
  if (!resolved) {
    state.SkipWithError(resolved.error().structured().c_str());
    return;
  }
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto connected = aggregate::build_connected_harness_context(*source, resolved->definitions, {}, {});
    if (!connected) {
      state.SkipWithError(connected.error().structured().c_str());
      return;
    }
    state.counters["components"] = static_cast<double>(connected->components.size());
    report(state, scope);
  }
}
BENCHMARK(BM_HarnessContext)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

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
