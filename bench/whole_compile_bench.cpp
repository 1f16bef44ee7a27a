// The whole compile of generated hierarchical projects of two sizes (see generated_project.hpp):
// a tree of sheets with chains of parts. Two one-sheet shapes load what one sheet can hold: many
// free net labels beside signal harness lines (some labels on them), and many parts each named
// by a record of the project's annotation file. The projects are written once per shape.
// The compile is timed as a whole (time, peak heap, allocations) and step by step, so that a
// step whose cost grows faster than the design shows in the ratio between the two sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "allocation_tracking.hpp"
#include "generated_project.hpp"
#include "peak_memory.hpp"
#include "platform/forward_error.hpp"
#include "product_bench_support.hpp"
#include "design/internal/assembly_parts/compile_state.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/source/native_loader.hpp"

namespace {

namespace assembly = norvex::design::internal::assembly_parts;
namespace source = norvex::design::internal::source;
using norvex::bench::GeneratedProject;

std::string num(std::int64_t n) { return std::to_string(n); }

const GeneratedProject& project_of(const benchmark::State& state) {
  return norvex::bench::generated_project(norvex::bench::Shape{
      static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
      static_cast<int>(state.range(3)), state.range(4) != 0});
}

// Arguments: sheets, parts per sheet, free labels, harness lines, annotated. The two sizes of
// the tree; few sheets with many parts each, which shows what grows with the size of one
// sheet; one sheet of 2.5k and 10k labels beside 250 and 1k harness lines; one sheet of 2.5k
// and 10k parts against as many annotation records.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({200, 10, 0, 0, 0})->Args({800, 10, 0, 0, 0})->Args({5, 400, 0, 0, 0})->Args({5, 1600, 0, 0, 0});
  b->Args({1, 10, 2500, 250, 0})->Args({1, 10, 10000, 1000, 0});
  b->Args({1, 2500, 0, 0, 1})->Args({1, 10000, 0, 0, 1});
}

norvex::design::DesignResult<source::LoadedDesign> load(const GeneratedProject& project) {
  auto root = source::canonicalize_project_root(project.root);
  if (!root) return norvex::platform::forward_error(root);
  return source::load_native_project(*root, "Board.PrjPcb", {});
}

// Compiler::compile from the loaded design to its six products.
void BM_WholeCompile(benchmark::State& state) {
  const GeneratedProject& project = project_of(state);
  const auto load_start = std::chrono::steady_clock::now();
  auto loaded = load(project);
  const double load_seconds = norvex::bench::seconds_since(load_start);
  if (!norvex::bench::ok_or_skip(state, loaded)) return;
  auto compiler = assembly::Compiler::from_loader(std::move(*loaded));
  if (!norvex::bench::ok_or_skip(state, compiler)) return;
  std::size_t nets = 0;
  std::size_t annotated = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto compiled = compiler->compile(true, false);
    if (!norvex::bench::ok_or_skip(state, compiled)) return;
    nets = compiled->get().nets.size();
    annotated = static_cast<std::size_t>(std::ranges::count_if(
        compiled->get().components, [](const auto& component) { return component.physical_designator.starts_with("A"); }));
    norvex::bench::report_heap(state, scope);
  }
  state.counters["sheets"] = static_cast<double>(state.range(0));
  state.counters["parts_per_sheet"] = static_cast<double>(state.range(1));
  state.counters["input_MiB"] = static_cast<double>(project.bytes) / norvex::bench::kMiB;
  state.counters["load_s"] = load_seconds;
  state.counters["nets"] = static_cast<double>(nets);
  state.counters["annotated"] = static_cast<double>(annotated);
}
BENCHMARK(BM_WholeCompile)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same compile one step at a time: time, allocations and peak heap of each step, named by
// its stage.
void BM_CompileSteps(benchmark::State& state) {
  const GeneratedProject& project = project_of(state);
  auto loaded = load(project);
  if (!norvex::bench::ok_or_skip(state, loaded)) return;
  auto compiler = assembly::Compiler::from_loader(std::move(*loaded));
  if (!norvex::bench::ok_or_skip(state, compiler)) return;
  for (auto _ : state) {
    assembly::CompileState compile_state;
    for (std::size_t n = 1; n <= assembly::kCompileStepCount; ++n) {
      const auto step = static_cast<assembly::CompileStep>(n);
      const auto start = std::chrono::steady_clock::now();
      std::uint64_t allocations = 0;
      std::uint64_t peak = 0;
      {
        norvex::bench::AllocationScope scope;
        auto ran = assembly::run_compile_step(step, *compiler, false, compile_state);
        if (!norvex::bench::ok_or_skip(state, ran)) return;
        allocations = scope.allocations();
        peak = scope.peak_bytes();
      }
      const double seconds = norvex::bench::seconds_since(start);
      const std::string name = (n < 10 ? "0" : "") + num(static_cast<std::int64_t>(n)) + "_" +
                               std::string(assembly::compile_step_stage(step));
      state.counters[name + "_ms"] = seconds * 1000.0;
      state.counters[name + "_allocs"] = static_cast<double>(allocations);
      // The most the step held at once above what the steps before it left.
      state.counters[name + "_peak_MiB"] = static_cast<double>(peak) / norvex::bench::kMiB;
    }
  }
  state.counters["sheets"] = static_cast<double>(state.range(0));
  state.counters["parts_per_sheet"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_CompileSteps)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
