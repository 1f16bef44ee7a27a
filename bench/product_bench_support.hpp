#pragma once

// What the benchmarks of the compile's products share: timing, the comparison copy, failure
// reporting and the heap figures of a run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "allocation_tracking.hpp"
#include "core/testing_corpus.hpp"
#include "peak_memory.hpp"

namespace norvex::bench {

inline constexpr double kMiB = 1024.0 * 1024.0;

// The folder of the real board project inside the repository (the one the tests read); empty
// when it is not there.
inline std::filesystem::path real_project_folder() {
  const std::filesystem::path folder = norvex::testing::corpus_project_folder();
  std::error_code ec;
  if (std::filesystem::is_directory(folder / "Schematics", ec)) return folder;
  return {};
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A plain copy of the text into fresh memory, the yardstick of a writer's speed.
inline double memcpy_seconds(const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  std::string copy;
  copy.resize(text.size());
  std::memcpy(copy.data(), text.data(), text.size());
  benchmark::DoNotOptimize(copy.data());
  return seconds_since(start);
}

// Marks the run failed with the error's text; false when there was an error.
template <class Result>
bool ok_or_skip(benchmark::State& state, const Result& result) {
  if (result) return true;
  state.SkipWithError(result.error().structured().c_str());
  return false;
}

inline void report_heap(benchmark::State& state, const AllocationScope& scope) {
  state.counters["peak_heap_MiB"] = static_cast<double>(scope.peak_bytes()) / kMiB;
  state.counters["allocations"] = static_cast<double>(scope.allocations());
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

}  // namespace norvex::bench
