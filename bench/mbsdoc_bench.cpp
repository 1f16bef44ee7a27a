// Loading system documents: synthetic systems of 500 and 5,000 modules (4 connectors of 50
// pins each, cables pairing half of each module's pins with the next module's, deflated), the
// lenient JSON read beside the strict reader building a general value of the same text, and
// an object of 200,000 keys, whose repeated-key check must stay linear.

#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "allocation_tracking.hpp"
#include "core/json.hpp"
#include "multiboard/mbsdoc/json/lenient_reader.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/mbsdoc_document.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "peak_memory.hpp"

namespace {

namespace mbsdoc = norvex::multiboard::mbsdoc;

// Each module has 4 × 50 = 200 pins, so 500 modules give 100,000 pins and 5,000 give 1,000,000.
// Both caches below use these constants, which keeps the text and the archive two forms of the
// same system.
constexpr int kConnectors = 4;
constexpr int kPins = 50;

// The text is built on the first call for a module count and kept until the program ends. An empty
// string marks a count not built yet, and std::map keeps the returned reference valid when other
// counts are added.
const std::string& logical_text(int modules) {
  static std::map<int, std::string> texts;
  auto& text = texts[modules];
  if (text.empty()) text = mbsdoc::testing::text_of(mbsdoc::testing::synthetic_system(modules, kConnectors, kPins));
  return text;
}

const std::string& archive(int modules) {
  static std::map<int, std::string> archives;
  auto& bytes = archives[modules];
  if (bytes.empty()) {
    bytes = mbsdoc::testing::system_archive(mbsdoc::testing::synthetic_system(modules, kConnectors, kPins), true);
  }
  return bytes;
}

// The archive is fetched before the loop, so generating and packing the system is not timed. The
// logical text is needed for the counters alone and is fetched after the loop.
void BM_LoadSyntheticSystem(benchmark::State& state) {
  const int modules = static_cast<int>(state.range(0));
  const std::string& bytes = archive(modules);
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  std::size_t pins = 0;
  std::size_t pin_pairs = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    mbsdoc::MbsDocument document = mbsdoc::load_mbsdoc(bytes, std::string("Synthetic.MbsDoc"));
    pins = document.graph.pin_index.size();
    pin_pairs = document.graph.pin_pair_index.size();
    if (!document.diagnostics.empty() || !document.graph.complete) state.SkipWithError("the synthetic system has findings");
    benchmark::DoNotOptimize(document);
    // The scope is read while the document is still alive, so these figures leave out its
    // destruction, although the time of the iteration includes it. The last iteration's figures
    // are the ones reported.
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["pins"] = static_cast<double>(pins);
  state.counters["pin_pairs"] = static_cast<double>(pin_pairs);
  state.counters["logical_MB"] = static_cast<double>(logical_text(modules).size()) / 1e6;
  state.counters["archive_MB"] = static_cast<double>(bytes.size()) / 1e6;
  // The flag multiplies the amount of one iteration by the iteration count and divides by the
  // elapsed time. The rate counts logical text, not archive bytes.
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(logical_text(modules).size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_LoadSyntheticSystem)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LenientRead(benchmark::State& state) {
  const std::string& text = logical_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto value = mbsdoc::parse_lenient_json(text);
    if (!value) state.SkipWithError("not read");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LenientRead)->Arg(500)->Unit(benchmark::kMillisecond);

// Reads the text of BM_LenientRead and counts bytes the same way, so the two rates compare
// directly. The generated text therefore has to be strict JSON as well.
void BM_StrictReadOfTheSameText(benchmark::State& state) {
  const std::string& text = logical_text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto value = norvex::core::parse_json_strict(text);
    if (!value) state.SkipWithError("not read");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_StrictReadOfTheSameText)->Arg(500)->Unit(benchmark::kMillisecond);

// One nested object of n keys: ten times the keys should take about ten times the time.
void BM_LenientObjectOfManyKeys(benchmark::State& state) {
  const auto keys = static_cast<int>(state.range(0));
  std::string text = "{o: {";
  // Two keys would give {o: {k0: 0,k1: 1,}}, with unquoted names and a trailing comma, which
  // strict JSON does not allow. All names differ, so the repeated-key check finds no repeat.
  for (int i = 0; i < keys; ++i) text += "k" + std::to_string(i) + ": " + std::to_string(i) + ",";
  text += "}}";
  for (auto _ : state) {
    auto value = mbsdoc::parse_lenient_json(text);
    benchmark::DoNotOptimize(value);
  }
  // An item is one key, so a linear reader shows about the same rate for 20,000 and 200,000 keys.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * keys);
}
BENCHMARK(BM_LenientObjectOfManyKeys)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
