// The design-review bundle of the generated project at 200 and 400 sheets, beside the compile of
// the same project alone: time, peak heap, allocations, the flushes to disk the publications
// make, and the time the bundle spends holding the root compilation against its published
// snapshot (once per review, whatever the number of pages).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

#include "allocation_tracking.hpp"
#include "cli/commands/design_review/review_arguments.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design_review/bundle/review_bundle.hpp"
#include "generated_project.hpp"
#include "peak_memory.hpp"
#include "platform/files.hpp"

namespace {

namespace fs = std::filesystem;
namespace dr = norvex::design_review;

// At namespace scope because the observer is a plain function and can carry no state of its own.
// The benchmark sets it to zero before each review.
std::uint64_t folder_syncs = 0;
void count_folder_sync(const fs::path&) { ++folder_syncs; }

// Results of one timed piece of work. The order of the members matters, since measure fills them
// by position.
struct Figures {
  double seconds = 0;
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
};

struct Measured {
  Figures compile;
  Figures review;
  std::uint64_t files = 0;
  // Derived, not observed: twice the number of folder syncs, so 402 of them are reported as 804.
  std::uint64_t fsyncs = 0;
  double owner_check_ms = 0;
  std::uint64_t owner_checks = 0;
};

// The scope opens before the clock starts, and the time is taken before the heap figures are read,
// so neither adds to the seconds. Whatever the work creates locally is also destroyed within the
// measured span.
template <class Work>
Figures measure(Work&& work) {
  norvex::bench::AllocationScope scope;
  const auto started = std::chrono::steady_clock::now();
  work();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  return {elapsed.count(), scope.allocations(), scope.peak_bytes()};
}

// Gives 0 when there is nothing to divide by, for instance when the smaller run recorded no syncs.
double ratio(double a, double b) { return b > 0 ? a / b : 0; }

// Argument: sheets.
void BM_DesignReviewBundle(benchmark::State& state) {
  // Static so that it outlives one call: the run at 400 sheets needs the figures stored by the run
  // at 200 for its growth counters.
  static std::map<int, Measured> measured;
  const int sheets = static_cast<int>(state.range(0));
  // Obtained before the loop, so generating the project is not part of either measurement.
  const auto& project = norvex::bench::generated_project({.sheets = sheets, .parts = 20, .channels = 2, .commented = true});
  const fs::path input = project.root / "Board.PrjPcb";
  const norvex::design::internal::project::ContractLimits limits;
  Measured m;
  for (auto _ : state) {
    // The baseline: the same input file and the same contract limits as the review below, but only
    // compiled.
    m.compile = measure([&] {
      auto compiled = norvex::design::internal::compilation::compile_entry_file(input, norvex::design::internal::project::DesignLimits{}, limits);
      if (!compiled) state.SkipWithError(compiled.error().message().c_str());
      benchmark::DoNotOptimize(compiled);
    });
    // A new directory for each iteration, so a review never meets the output of an earlier one. It
    // is removed when the iteration ends, after the figures have been taken.
    norvex::testing::ScopedTempDir out;
    auto root = dr::publication::ReviewOutputRoot::prepare(out.path() / "review");
    if (!root) {
      state.SkipWithError(root.error().text.c_str());
      return;
    }
    dr::documents::DesignReviewManifestC1 manifest;
    manifest.input = input.string();
    dr::publication::ReviewPathSet published;
    dr::ReviewBundleStatistics statistics;
    folder_syncs = 0;
    // Installed after the compile and removed right after the review, so only the review's own
    // publications are counted.
    norvex::platform::set_directory_sync_observer(count_folder_sync);
    m.review = measure([&] {
      // Fills the manifest, the published set and the statistics, which are read only after the
      // call has returned.
      auto built = dr::build_design_review_bundle(input, *root, manifest, published, {}, limits,
                                                  {dr::write_review_progress}, &statistics);
      if (!built) state.SkipWithError(built.error().text.c_str());
    });
    norvex::platform::set_directory_sync_observer(nullptr);
    m.files = published.size() + 1;  // the final manifest is not in the published set
    // Every publication flushes its staged file once and its folder once.
    m.fsyncs = 2 * folder_syncs;
    m.owner_checks = statistics.owner_checks;
    // Converted to fractional milliseconds, so a check shorter than one millisecond does not show
    // as 0.
    m.owner_check_ms = std::chrono::duration<double, std::milli>(statistics.owner_check_time).count();
  }
  // The counters describe the last iteration, since each one overwrites m; the benchmark is
  // registered with just one.
  state.counters["sheets"] = sheets;
  state.counters["compile_s"] = m.compile.seconds;
  state.counters["review_s"] = m.review.seconds;
  state.counters["review_over_compile"] = ratio(m.review.seconds, m.compile.seconds);
  state.counters["review_peak_heap_MiB"] = static_cast<double>(m.review.peak_heap) / (1024.0 * 1024.0);
  state.counters["compile_peak_heap_MiB"] = static_cast<double>(m.compile.peak_heap) / (1024.0 * 1024.0);
  state.counters["review_allocations"] = static_cast<double>(m.review.allocations);
  state.counters["files"] = static_cast<double>(m.files);
  state.counters["fsyncs"] = static_cast<double>(m.fsyncs);
  state.counters["owner_checks"] = static_cast<double>(m.owner_checks);
  state.counters["owner_check_ms"] = m.owner_check_ms;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
  std::fprintf(stderr,
               "%d sheets: compile %.2fs (peak heap %.1f MiB), review %.2fs (peak heap %.1f MiB, %llu allocations), "
               "%llu files, %llu fsyncs, owner check %llu time(s), %.2f ms\n",
               sheets, m.compile.seconds, static_cast<double>(m.compile.peak_heap) / 1048576.0, m.review.seconds,
               static_cast<double>(m.review.peak_heap) / 1048576.0, static_cast<unsigned long long>(m.review.allocations),
               static_cast<unsigned long long>(m.files), static_cast<unsigned long long>(m.fsyncs),
               static_cast<unsigned long long>(m.owner_checks), m.owner_check_ms);
  // Stored before the lookup, so that a later run at twice the size finds it. The run at 200 looks
  // for 100, finds nothing and returns without growth counters, so the sizes have to be registered
  // in ascending order.
  measured[sheets] = m;
  const auto smaller = measured.find(sheets / 2);
  if (smaller == measured.end()) return;
  const Measured& before = smaller->second;
  // The sheets have doubled, so about 2 means linear growth: 10 s becoming 20 s gives 2, becoming
  // 40 s gives 4.
  state.counters["review_time_growth"] = ratio(m.review.seconds, before.review.seconds);
  state.counters["review_peak_heap_growth"] =
      ratio(static_cast<double>(m.review.peak_heap), static_cast<double>(before.review.peak_heap));
  std::fprintf(stderr, "growth %d -> %d sheets: review time %.2fx, peak heap %.2fx, allocations %.2fx, fsyncs %.2fx\n",
               sheets / 2, sheets, ratio(m.review.seconds, before.review.seconds),
               ratio(static_cast<double>(m.review.peak_heap), static_cast<double>(before.review.peak_heap)),
               ratio(static_cast<double>(m.review.allocations), static_cast<double>(before.review.allocations)),
               ratio(static_cast<double>(m.fsyncs), static_cast<double>(before.fsyncs)));
}
BENCHMARK(BM_DesignReviewBundle)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
