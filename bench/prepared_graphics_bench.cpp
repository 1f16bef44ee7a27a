// The drawing of a prepared design's pages against json-dump of the same sheets, in one run: the
// real board project prepared once, then each of its pages drawn to its drawing-command JSON,
// its checked paint bindings and its SVG page, five rounds, the median set beside the median of
// json-dump over the same sheets with their ratio; each stage of the drawing (raw sources,
// component designators, painter, both JSON writers, the bindings and their check, SVG) with its
// CPU, peak heap, what it leaves held (for the painter, the drawn page) and allocations; then
// generated projects of 10 and 100 sheets for growth. A
// page the painters of the build refuse is counted as refused with its reason, and the stages it
// passed are still measured.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/stage_probe.hpp"
#include "core/testing_corpus.hpp"
#include "generated_project.hpp"
#include "peak_memory.hpp"
#include "product_bench_support.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "prepared_graphics/page_graphics.hpp"
#include "sch/json/schdoc_json.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace {

namespace design = norvex::design;
namespace fs = std::filesystem;

constexpr int kRounds = 5;

double cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// CPU, peak heap and allocations of each stage of the drawing, summed over the pages drawn.
class StageTotals final : public norvex::core::StageProbe {
 public:
  void begin(std::string_view stage) override { open_.push_back({stage, norvex::bench::begin_heap_mark(), cpu_seconds()}); }
  void end(std::string_view stage) override {
    if (open_.empty() || open_.back().name != stage) return;
    const Open opened = open_.back();
    open_.pop_back();
    const auto heap = norvex::bench::end_heap_mark(opened.mark);
    Row& row = rows_[std::string(stage)];
    row.cpu_s += cpu_seconds() - opened.cpu_start;
    row.allocations += heap.allocations;
    row.peak_bytes = std::max(row.peak_bytes, heap.peak_bytes);
    row.held_bytes = std::max(row.held_bytes, heap.retained_bytes);
  }
  void print(const char* what) const {
    for (const char* name : {"raw_sources", "render_overrides", "paint", "paint_json", "paint_bindings", "bindings_check",
                             "bindings_json", "svg", "compilation_copy"}) {
      const auto found = rows_.find(name);
      if (found == rows_.end()) continue;
      std::fprintf(stderr, "%s: stage %-17s CPU %9.1f ms, peak heap %8.2f MiB, held after %8.2f MiB, %10llu allocations\n",
                   what, name, found->second.cpu_s * 1000.0,
                   static_cast<double>(found->second.peak_bytes) / norvex::bench::kMiB,
                   static_cast<double>(found->second.held_bytes) / norvex::bench::kMiB,
                   static_cast<unsigned long long>(found->second.allocations));
    }
  }
  // The most one stage left held over the pages: for the painter, the largest drawn page's
  // commands and resources, which the page holds until its SVG is written.
  std::int64_t held_after(std::string_view stage) const {
    const auto found = rows_.find(std::string(stage));
    return found == rows_.end() ? 0 : found->second.held_bytes;
  }

 private:
  struct Row {
    double cpu_s = 0;
    std::uint64_t allocations = 0;
    std::uint64_t peak_bytes = 0;
    std::int64_t held_bytes = 0;
  };
  struct Open {
    std::string_view name;
    norvex::bench::HeapMark mark;
    double cpu_start = 0;
  };
  std::vector<Open> open_;
  std::map<std::string, Row> rows_;
};

struct Drawing {
  double wall_s = 0;
  std::uint64_t pages = 0, drawn = 0, bytes = 0;
  std::map<std::string, int> refusals;
};

// Every page of the compilation drawn once, all pages sharing the one compilation as the review
// bundle's pages do.
Drawing draw_pages(const std::shared_ptr<const design::internal::compilation::ValidatedCompilation>& compiled) {
  Drawing out;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& page : compiled->compilation.definitions.front().schematic->pages) {
    ++out.pages;
    auto drawn = norvex::prepared_graphics::produce_root_design_graphics(compiled, page.id, {});
    if (!drawn) {
      ++out.refusals[drawn.error().message()];
      continue;
    }
    ++out.drawn;
    out.bytes += drawn->paint_ir_json.size() + drawn->paint_bindings_json.size() + drawn->svg.size();
    benchmark::DoNotOptimize(drawn->svg.data());
  }
  out.wall_s = norvex::bench::seconds_since(start);
  return out;
}

double json_dump_seconds(const std::vector<fs::path>& sheets) {
  const auto start = std::chrono::steady_clock::now();
  for (const fs::path& sheet : sheets) {
    auto streams = norvex::sch::schdoc::open_schdoc_streams(sheet);
    if (!streams) continue;
    auto text = norvex::sch::json::render_schdoc_streams_json(std::move(*streams), false);
    if (text) benchmark::DoNotOptimize(text->held.data());
  }
  return norvex::bench::seconds_since(start);
}

void print_refusals(const char* what, const Drawing& drawing) {
  std::fprintf(stderr, "%s: %llu pages, %llu drawn, %.2f MiB of products\n", what,
               static_cast<unsigned long long>(drawing.pages), static_cast<unsigned long long>(drawing.drawn),
               static_cast<double>(drawing.bytes) / norvex::bench::kMiB);
  for (const auto& [reason, count] : drawing.refusals) std::fprintf(stderr, "%s:   %d refused: %s\n", what, count, reason.c_str());
}

// Prepares the project, then draws its pages `rounds` times; json-dump of its sheets as often.
void measure_project(benchmark::State& state, const fs::path& project_file, const std::vector<fs::path>& sheets,
                     const char* what) {
  for (auto _ : state) {
    const auto prepared_at = std::chrono::steady_clock::now();
    auto compiled_file = design::internal::compilation::compile_entry_file(project_file, {}, {}, norvex::sch::RowBodies::Inflated);
    if (!norvex::bench::ok_or_skip(state, compiled_file)) return;
    const auto compiled = std::make_shared<const design::internal::compilation::ValidatedCompilation>(std::move(*compiled_file));
    const double prepare_s = norvex::bench::seconds_since(prepared_at);
    std::vector<double> drawing_s, dump_s;
    Drawing last;
    StageTotals stages;
    std::uint64_t peak_heap = 0, allocations = 0;
    for (int round = 0; round < kRounds; ++round) {
      StageTotals* installed = round == 0 ? &stages : nullptr;
      norvex::core::install_stage_probe(installed);
      {
        norvex::bench::AllocationScope scope;
        last = draw_pages(compiled);
        if (round == 0) {
          peak_heap = scope.peak_bytes();
          allocations = scope.allocations();
        }
      }
      norvex::core::install_stage_probe(nullptr);
      drawing_s.push_back(last.wall_s);
      dump_s.push_back(json_dump_seconds(sheets));
    }
    const double drawing = median(drawing_s), dump = median(dump_s);
    std::fprintf(stderr, "%s: prepared in %.1f ms; pages %.1f ms (median of %d), json-dump %.1f ms, ratio %.2f\n", what,
                 prepare_s * 1000.0, drawing * 1000.0, kRounds, dump * 1000.0, dump > 0 ? drawing / dump : 0.0);
    std::fprintf(stderr, "%s: drawing peak heap %.1f MiB, %llu allocations, peak RSS %.1f MiB\n", what,
                 static_cast<double>(peak_heap) / norvex::bench::kMiB, static_cast<unsigned long long>(allocations),
                 static_cast<double>(peak_rss_kib()) / 1024.0);
    print_refusals(what, last);
    stages.print(what);
    state.counters["pages_ms"] = drawing * 1000.0;
    state.counters["json_dump_ms"] = dump * 1000.0;
    state.counters["ratio"] = dump > 0 ? drawing / dump : 0.0;
    state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / norvex::bench::kMiB;
    state.counters["drawn_page_held_MiB"] = static_cast<double>(stages.held_after("paint")) / norvex::bench::kMiB;
  }
}

void BM_RealProjectPages(benchmark::State& state) {
  const fs::path folder = norvex::bench::real_project_folder();
  if (folder.empty()) {
    state.SkipWithError("the real project is not in the checkout");
    return;
  }
  measure_project(state, folder / norvex::testing::kCorpusProjectFile, norvex::testing::corpus_schematic_sheets(),
                  "real project");
}
BENCHMARK(BM_RealProjectPages)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneratedProjectPages(benchmark::State& state) {
  norvex::bench::Shape shape;
  shape.sheets = static_cast<int>(state.range(0));
  shape.parts = 20;
  shape.commented = true;
  const auto& project = norvex::bench::generated_project(shape);
  const std::string what = std::to_string(shape.sheets) + " sheets";
  measure_project(state, project.root / "Board.PrjPcb", project.sheets, what.c_str());
}
BENCHMARK(BM_GeneratedProjectPages)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
