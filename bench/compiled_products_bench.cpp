// The products of a finished compile on large synthetic designs: the netlist document, the
// compiled design model with its read-back, the bill of materials of a variant and the
// schematic hierarchy of a sheet repeated 65536 times. Each runs at two sizes (or more) and
// reports time, peak heap and allocations, so that growth between the sizes shows whether the
// work stays linear.

#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/compiled_design/bom/schematic_bom.hpp"
#include "design/internal/compiled_design/model/model_document.hpp"
#include "design/internal/compiled_design/netlist_parts/compiled_design_netlist.hpp"
#include "design/internal/design_parts/design_b0_graph.hpp"
#include "design/internal/json_output/hierarchy_rows.hpp"
#include "design/json_documents.hpp"
#include "design/internal/netlist/netlist_b0.hpp"
#include "design/internal/project/project_test_support.hpp"
#include "product_bench_support.hpp"
#include "product_designs.hpp"
#include "design/products.hpp"

namespace {

namespace cd = norvex::design::internal::compiled_design;
namespace core = norvex::core;
namespace project = norvex::design::internal::project;
using namespace norvex::bench;

// The netlist document of the flat design: the netlist model built from the design, then the
// document rendered from the model, each timed on its own. The render is compared with a deep
// copy of the model it reads and with a plain copy of the text it writes.
void BM_NetlistJson(benchmark::State& state) {
  const cd::CompiledDesign design = flat_design(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::optional<AllocationScope> scope(std::in_place);
    auto start = std::chrono::steady_clock::now();
    auto netlist = cd::netlist_parts::build_compiled_design_netlist(design, {});
    if (!ok_or_skip(state, netlist)) return;
    const double model_seconds = seconds_since(start);
    const double model_allocations = static_cast<double>(scope->allocations());
    start = std::chrono::steady_clock::now();
    auto text = norvex::design::internal::netlist::render_netlist_b0_json(*netlist, {});
    if (!ok_or_skip(state, text)) return;
    const double render_seconds = seconds_since(start);
    report_heap(state, *scope);
    state.counters["render_allocations"] = static_cast<double>(scope->allocations()) - model_allocations;
    state.counters["peak_over_text"] = static_cast<double>(scope->peak_bytes()) / static_cast<double>(text->size());
    scope.reset();
    state.SetIterationTime(model_seconds + render_seconds);

    // What the render is made of and compared with, timed apart.
    start = std::chrono::steady_clock::now();
    auto rows = norvex::design::internal::netlist::build_netlist_b0(*netlist, 1u << 30);
    if (!ok_or_skip(state, rows)) return;
    state.counters["rows_ms"] = seconds_since(start) * 1e3;
    start = std::chrono::steady_clock::now();
    cd::CompiledDesignNetlist copy = *netlist;
    benchmark::DoNotOptimize(copy);
    const double model_copy_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    cd::CompiledDesign design_copy = design;
    benchmark::DoNotOptimize(design_copy);
    const double design_copy_seconds = seconds_since(start);
    state.counters["design_copy_ms"] = design_copy_seconds * 1e3;
    state.counters["product_over_design_copy"] = (model_seconds + render_seconds) / design_copy_seconds;
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    state.counters["model_ms"] = model_seconds * 1e3;
    state.counters["render_ms"] = render_seconds * 1e3;
    state.counters["model_copy_ms"] = model_copy_seconds * 1e3;
    state.counters["render_over_model_copy"] = render_seconds / model_copy_seconds;
    state.counters["render_over_memcpy"] = render_seconds / memcpy_seconds(*text);
  }
}
// About 10 MB and 100 MB of text.
BENCHMARK(BM_NetlistJson)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The compiled design model: limits checked, counted, written, read back and checked. Its peak
// holds the text itself and what the read-back keeps of it.
void BM_CompiledDesignJson(benchmark::State& state) {
  const cd::CompiledDesign design = flat_design(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const AllocationScope scope;
    auto text = cd::model::render_compiled_design_model_b0_json(design, false, {});
    if (!ok_or_skip(state, text)) return;
    report_heap(state, scope);
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    state.counters["peak_over_text"] = static_cast<double>(scope.peak_bytes()) / static_cast<double>(text->size());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CompiledDesignJson)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The bill of materials of the variant.
void BM_BomJson(benchmark::State& state) {
  const std::size_t components = static_cast<std::size_t>(state.range(0));
  const cd::CompiledDesign design = flat_design(components);
  const project::PrjPcbProject prj = project::parse_test_project(variant_project(components));
  for (auto _ : state) {
    const AllocationScope scope;
    auto text = cd::bom::build_and_render_schematic_bom(design, &prj, "Lite", {});
    if (!ok_or_skip(state, text)) return;
    report_heap(state, scope);
    state.counters["text_MB"] = static_cast<double>(text->size()) / 1e6;
    const auto occurrences = [&](std::string_view needle) {
      std::size_t found = 0;
      for (std::size_t at = text->find(needle); at != std::string::npos; at = text->find(needle, at + 1)) ++found;
      return static_cast<double>(found);
    };
    state.counters["not_fitted"] = occurrences("\"dnp\":true");
    state.counters["varied_values"] = occurrences("\"value\":\"22k\"");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BomJson)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The typed hierarchy record the design product carries, of a repeated sheet, and the size of
// the text it is written as.
void BM_HierarchyRepeat(benchmark::State& state) {
  const cd::CompiledDesign design = repeated_design(state.range(0));
  std::size_t text_bytes = 0;
  for (auto _ : state) {
    const AllocationScope scope;
    auto record = norvex::design::internal::design_parts::schematic_hierarchy_from_design(design, {});
    if (!ok_or_skip(state, record)) return;
    report_heap(state, scope);
    state.PauseTiming();
    auto buffer = norvex::design::internal::json_output::JsonByteVec::growable();
    if (!norvex::design::internal::json_output::write_json(buffer, *record)) {
      state.SkipWithError(std::string(buffer.failure()).c_str());
      return;
    }
    text_bytes = buffer.bytes().size();
    state.ResumeTiming();
  }
  state.counters["text_MB"] = static_cast<double>(text_bytes) / 1e6;
}
BENCHMARK(BM_HierarchyRepeat)->Arg(4096)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
