/*
 * Times name ordering and case folding on input built in memory, so no file access enters the
 * figures. Each benchmark makes its input from the size argument before the timed loop, then works
 * through all of it in every iteration. The same size gives the same input on every run, which
 * keeps two builds comparable. The size also goes to the complexity fit, where growth beyond the
 * expected curve shows.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/case_mapping.hpp"
#include "peak_memory.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/source_names.hpp"

namespace {

using norvex::design::internal::naming::compare_alpha_numeric;

// Names shaped like those of a large design: designators, net names with bus indexes, a few in
// other scripts, in mixed case.
std::vector<std::string> make_names(std::size_t count) {
  static const char* const kStems[] = {"R", "C", "U", "net_", "DATA", "Addr", "VCC_", "spi_mosi", "Ü", "Ω", "ДАТА"};
  // The fixed seed and plain remainders give the same names on every platform. All draws share one
  // generator, so adding or removing one changes every name after it.
  std::mt19937 random(17);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = kStems[random() % std::size(kStems)];
    name += std::to_string(random() % 100000);
    if (random() % 4 == 0) name += "[" + std::to_string(random() % 64) + "]";
    if (random() % 8 == 0) name[0] = static_cast<char>(name[0] | 0x20);
    names.push_back(std::move(name));
  }
  return names;
}

void BM_SortNamesAlphaNumeric(benchmark::State& state) {
  const std::vector<std::string> names = make_names(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // Each iteration sorts a fresh copy, because sorting the same vector again would meet names
    // already in order. The pause keeps the copying out of the time.
    state.PauseTiming();
    std::vector<std::string> sorted = names;
    state.ResumeTiming();
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      const auto order = compare_alpha_numeric(a, b);
      return order && *order < 0;
    });
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  state.counters["peak_rss_kib"] = static_cast<double>(peak_rss_kib());
}
BENCHMARK(BM_SortNamesAlphaNumeric)->RangeMultiplier(4)->Range(1 << 16, 1 << 20)->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

// Text of words in several scripts: ASCII, accented Latin, Greek, Cyrillic, CJK and emoji.
std::string make_mixed_text(std::size_t bytes) {
  static const char* const kWords[] = {"Board ", "STRASSE ", "straße ", "Ελληνικά ", "ΣΟΦΙΑ ", "Привет ",
                                       "日本語 ", "İstanbul ", "ﬃ ", "😀 ", "net_42 ", "Ꭰꭰ "};
  std::string text;
  text.reserve(bytes + 32);
  // Seven shares no factor with the twelve words, so each comes up once in twelve steps: 0, 7, 2,
  // 9, 4 and so on. Whole words are added, so the text can end up to 16 bytes past the size asked
  // for, within the reserve.
  for (std::size_t i = 0; text.size() < bytes; ++i) text += kWords[(i * 7) % std::size(kWords)];
  return text;
}

void BM_CaseFoldWithLimit(benchmark::State& state) {
  const std::string text = make_mixed_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto folded = norvex::design::case_fold_with_limit(text, "bench", "text", UINT64_MAX);
    benchmark::DoNotOptimize(folded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  state.counters["peak_rss_kib"] = static_cast<double>(peak_rss_kib());
}
// Range puts powers of the multiplier between its ends, so the sizes are 25, 64 and 100 MiB.
BENCHMARK(BM_CaseFoldWithLimit)->RangeMultiplier(4)->Range(25 << 20, 100 << 20)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_CaseFoldText(benchmark::State& state) {
  const std::string text = make_mixed_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string folded = norvex::core::case_fold_text(text);
    benchmark::DoNotOptimize(folded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  state.counters["peak_rss_kib"] = static_cast<double>(peak_rss_kib());
}
BENCHMARK(BM_CaseFoldText)->RangeMultiplier(4)->Range(25 << 20, 100 << 20)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
