#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/prepared_design/prepared_design.hpp"
#include "generated_project.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "peak_memory.hpp"
#include "refactor/executor/design_apply.hpp"
#include "refactor/executor/design_edit_plan.hpp"
#include "refactor/source/admitted_compile.hpp"
#include "refactor/source/admitted_project.hpp"
#include "refactor/system/proposal_resolution.hpp"
#include "refactor/system/system_admission.hpp"
#include "refactor/system/system_apply.hpp"
#include "refactor/system/system_edit_plan.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

// The board refactor end to end on flat generated projects: 200 sheets with 10,000 label
// renames, 400 sheets with 20,000, and one sheet with 5,000; each reports the time of admission,
// of one in-memory compile, of planning (admission, two compiles, the per-document prediction)
// and of the apply (staging, the compile from disk, verification), the bytes admitted, the
// allocations and the most heap held, beside one ordinary compile of the same project from disk.

namespace {

namespace fs = std::filesystem;
namespace rf = norvex::refactor;
namespace rs = norvex::refactor::system;
using norvex::bench::AllocationScope;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every net label of the project renamed with its net: a net its labels share takes one new
// name, a net of one label a name of its own sheet.
rf::ProjectEditRequest rename_every_label(const fs::path& project, const norvex::design::internal::prepared_design::PreparedDesign& compiled) {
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
    auto ordinary = norvex::design::internal::prepared_design::prepare_project_design(project, "refactor-design", {}, {});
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

// The System refactor on systems of N children: N - 1 small boards of two power nets each and
// one generated flat board of 20 sheets whose 1,000 label renames are the one request. Each
// stage is timed (admission, preparation of the System, planning, the apply with its staging
// and verification) beside one ordinary compile of every child from disk, so the stage times
// read as compiles per child; with the heap held at most and the allocations.
void BM_SystemRefactorApply(benchmark::State& state) {
  const int children = static_cast<int>(state.range(0));
  norvex::bench::Shape shape;
  shape.sheets = 20;
  shape.parts = 51;
  shape.flat = true;
  const auto& generated = norvex::bench::generated_project(shape);
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path()) / "system";
  std::vector<fs::path> boards{fs::path("Boards") / "Edited" / "Board.PrjPcb"};
  fs::create_directories(root / "Boards");
  fs::copy(generated.root, root / "Boards" / "Edited", fs::copy_options::recursive);
  for (int i = 1; i < children; ++i) {
    const std::string name = "Small" + std::to_string(i);
    norvex::multiboard::system::testing::write_small_board(root / "Boards" / name, name, {"GND", "VCC"});
    boards.push_back(fs::path("Boards") / name / (name + ".PrjPcb"));
  }
  const fs::path prjmbd = rs::testing::write_board_system(root, boards);
  const fs::path edited = root / boards.front();

  double admit = 0, prepare = 0, plan = 0, apply = 0, child_compiles = 0;
  std::uint64_t edits = 0, allocations = 0, peak = 0;
  for (auto _ : state) {
    AllocationScope scope;
    auto start = Clock::now();
    auto admitted = rs::admit_system_project(prjmbd);
    admit = seconds_since(start);
    if (!admitted) {
      state.SkipWithError(admitted.error().message().c_str());
      return;
    }
    start = Clock::now();
    auto prepared = rs::prepare_system_refactor_context(*admitted);
    prepare = seconds_since(start);
    if (!prepared) {
      state.SkipWithError(prepared.error().message().c_str());
      return;
    }
    auto compiled = rf::compile_admitted_design(admitted->child_projects.at(edited));
    if (!compiled) {
      state.SkipWithError(compiled.error().message().c_str());
      return;
    }
    std::vector<rf::ProjectEditRequest> requests{rename_every_label(edited, *compiled)};
    start = Clock::now();
    auto planned = rs::plan_system_edits(*admitted, *prepared, std::move(requests));
    plan = seconds_since(start);
    if (!planned) {
      state.SkipWithError(planned.error().message().c_str());
      return;
    }
    edits = planned->authored_edit_count;
    start = Clock::now();
    auto applied = rs::apply_system_refactor(*planned, (fs::canonical(dir.path()) / "out").native());
    apply = seconds_since(start);
    if (!applied) {
      state.SkipWithError(applied.error().message().c_str());
      return;
    }
    fs::remove_all(fs::canonical(dir.path()) / "out");
    child_compiles = 0;
    for (const fs::path& board : boards) {
      start = Clock::now();
      auto ordinary = norvex::design::internal::prepared_design::prepare_project_design(root / board, "refactor-design", {}, {});
      child_compiles += seconds_since(start);
      benchmark::DoNotOptimize(ordinary);
    }
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["children"] = children;
  state.counters["edits"] = static_cast<double>(edits);
  state.counters["admit_s"] = admit;
  state.counters["prepare_s"] = prepare;
  state.counters["plan_s"] = plan;
  state.counters["apply_s"] = apply;
  state.counters["compile_every_child_s"] = child_compiles;
  // Each stage over one ordinary compile of every child: about how often it compiles each.
  state.counters["prepare_compiles_per_child"] = prepare / child_compiles;
  state.counters["plan_compiles_per_child"] = plan / child_compiles;
  state.counters["apply_compiles_per_child"] = apply / child_compiles;
  state.counters["total_s_per_child"] = (admit + prepare + plan + apply) / children;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["heap_peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["rss_peak_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_SystemRefactorApply)->Arg(10)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
