#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "cli/refactor/executor/design_apply.hpp"
#include "cli/refactor/executor/design_edit_plan.hpp"
#include "cli/refactor/source/admitted_compile.hpp"
#include "cli/refactor/source/admitted_project.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/prepared_design/prepared_design.hpp"
#include "generated_project.hpp"
#include "peak_memory.hpp"

// The board refactor end to end on flat generated projects: 200 sheets with 10,000 label
// renames, 400 sheets with 20,000, and one sheet with 5,000; each reports the time of admission,
// of one in-memory compile, of planning (admission, two compiles, the per-document prediction)
// and of the apply (staging, the compile from disk, verification), the bytes admitted, the
// allocations and the most heap held, beside one ordinary compile of the same project from disk.

namespace {

namespace fs = std::filesystem;
namespace rf = norvex::cli::refactor;
using norvex::bench::AllocationScope;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every net label of the project renamed with its net: a net its labels share takes one new
// name, a net of one label a name of its own sheet.
rf::ProjectEditRequest rename_every_label(const fs::path& project, const norvex::design::prepared_design::PreparedDesign& compiled) {
  std::map<std::string, std::string> names;  // net key to its compiled name
  for (const auto& row : compiled.source_trace.net_rows) names[row.net_ref] = row.name;
  std::map<std::string, int> labels_of;
  for (const auto& field : compiled.source_trace.carrier_fields) {
    if (field.record_kind == "net_label" && field.contexts.size() == 1) ++labels_of[field.contexts.front().net_ref];
  }
  rf::ProjectEditRequest request{project, {}, {}};
  std::map<std::string, std::string> decided;  // net key to new name
  std::map<std::string, std::vector<rf::FieldEdit>> edits;
  for (const auto& field : compiled.source_trace.carrier_fields) {
    if (field.record_kind != "net_label" || field.contexts.size() != 1) continue;
    const std::string& net = field.contexts.front().net_ref;
    if (names[net] != field.raw_value) continue;
    const std::string stem = fs::path(field.document_path).stem().string();
    const std::string renamed = labels_of[net] > 1 ? field.raw_value + "_R" : field.raw_value + "_" + stem;
    if (decided.emplace(net, renamed).second) request.net_decisions.push_back({net, field.raw_value, renamed});
    edits[field.document_path].push_back(
        {"net_label", field.unique_id, field.owner_unique_id, "Text", field.raw_value, decided[net]});
  }
  for (auto& [document, list] : edits) request.batches.push_back({document, std::move(list)});
  return request;
}

void BM_RefactorApply(benchmark::State& state) {
  norvex::bench::Shape shape;
  shape.sheets = static_cast<int>(state.range(0));
  shape.parts = static_cast<int>(state.range(1));
  shape.flat = true;
  const auto& generated = norvex::bench::generated_project(shape);
  const fs::path project = fs::canonical(generated.root) / "Board.PrjPcb";
  double admit = 0, compile = 0, plan = 0, apply = 0, disk_compile = 0;
  std::uint64_t bytes = 0, edits = 0, allocations = 0, peak = 0, compile_heap = 0, plan_heap = 0, apply_heap = 0;
  std::int64_t plan_kept = 0;
  for (auto _ : state) {
    AllocationScope scope;
    auto start = Clock::now();
    auto admitted = rf::admit_project_sources(project);
    admit = seconds_since(start);
    if (!admitted) {
      state.SkipWithError(admitted.error().message().c_str());
      return;
    }
    bytes = 0;
    for (const auto& [path, content] : admitted->local_files) bytes += content.size();
    // The bench's own compile, which gives the request, is released before planning, so that the
    // figures of each stage are its own.
    rf::ProjectEditRequest request;
    {
      auto mark = norvex::bench::begin_heap_mark();
      start = Clock::now();
      auto compiled = rf::compile_admitted_design(*admitted);
      compile = seconds_since(start);
      compile_heap = norvex::bench::end_heap_mark(mark).peak_bytes;
      if (!compiled) {
        state.SkipWithError(compiled.error().message().c_str());
        return;
      }
      request = rename_every_label(project, *compiled);
    }
    auto mark = norvex::bench::begin_heap_mark();
    start = Clock::now();
    auto planned = rf::plan_design_edits(request);
    plan = seconds_since(start);
    const norvex::bench::HeapFigures planning = norvex::bench::end_heap_mark(mark);
    plan_heap = planning.peak_bytes;
    plan_kept = planning.retained_bytes;
    if (!planned) {
      state.SkipWithError(planned.error().message().c_str());
      return;
    }
    edits = rf::count_selected_field_edits(*planned);
    norvex::testing::ScopedTempDir out;
    mark = norvex::bench::begin_heap_mark();
    start = Clock::now();
    auto applied = rf::apply_design_refactor(*planned, (fs::canonical(out.path()) / "out").native());
    apply = seconds_since(start);
    apply_heap = norvex::bench::end_heap_mark(mark).peak_bytes;
    if (!applied) {
      state.SkipWithError(applied.error().message().c_str());
      return;
    }
    start = Clock::now();
    auto ordinary = norvex::design::prepared_design::prepare_project_design(project, "refactor-design", {}, {});
    disk_compile = seconds_since(start);
    benchmark::DoNotOptimize(ordinary);
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["sheets"] = static_cast<double>(shape.sheets);
  state.counters["edits"] = static_cast<double>(edits);
  state.counters["bytes_admitted"] = static_cast<double>(bytes);
  state.counters["admit_s"] = admit;
  state.counters["compile_in_memory_s"] = compile;
  state.counters["plan_s"] = plan;
  state.counters["apply_s"] = apply;
  state.counters["compile_from_disk_s"] = disk_compile;
  state.counters["apply_per_compile"] = apply / disk_compile;
  state.counters["plan_per_compile"] = plan / disk_compile;
  state.counters["allocations"] = static_cast<double>(allocations);
  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["heap_peak_MiB"] = static_cast<double>(peak) / kMiB;
  // Each stage's most heap above what was live when it began; the plan's kept bytes are the plan.
  state.counters["compile_heap_MiB"] = static_cast<double>(compile_heap) / kMiB;
  state.counters["plan_heap_MiB"] = static_cast<double>(plan_heap) / kMiB;
  state.counters["plan_kept_MiB"] = static_cast<double>(plan_kept) / kMiB;
  state.counters["apply_heap_MiB"] = static_cast<double>(apply_heap) / kMiB;
  state.counters["rss_peak_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_RefactorApply)->Args({200, 51})->Args({400, 51})->Args({1, 5051})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
