// The system-net inspection of a multi-board system of 500 and 5,000 modules over 10 generated
// boards (each of its own eight nets, one connector pin a net), module m placing board m % 10
// and cabled to the module before it over its first four pins: four System nets run through
// every module, the other pins stay alone on System nets of one board net each. Measured: the
// inspection built from the prepared System, the report written (beside a plain copy of its
// bytes, the floor any writer pays), and the whole action from the PrjMbd to the report. The
// System is prepared once per size; its preparation time is reported beside the stages. Then
// the files: the rows of the documents built, the inspection JSON rendered (beside a plain copy
// of its bytes), the rename template and the object template written as files, and the whole
// action with both files.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "cli/commands/inspect/generated_system_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/system/preparation.hpp"
#include "peak_memory.hpp"
#include "refactor/system/source_inventory.hpp"
#include "refactor/template/grouped_system_nets.hpp"
#include "refactor/template/template_json.hpp"
#include "system_nets/system_net_building.hpp"
#include "system_nets/system_nets_report.hpp"

namespace {

namespace fs = std::filesystem;
namespace mb = norvex::multiboard;
namespace inspect = norvex::system_nets;
namespace to = norvex::refactor::template_output;

// One generated system of a given module count, on disk and prepared. Members are destroyed in
// reverse order, so `prepared` goes before `dir`, the folder that holds the files it was opened
// from. `prepared_ms` stays 0 when writing the files failed.
struct System {
  norvex::testing::ScopedTempDir dir;
  fs::path prjmbd;
  std::optional<fs::path> document_path;
  mb::project::PreparedSystem prepared;
  double prepared_ms = 0;
};

// The callback handed to every inspection build. The empty optional is the success case here:
// nullopt means the sources were admitted, and a string carries the message of the refusal.
std::optional<std::string> admission(const mb::project::PreparedSystem& system) {
  auto admitted = norvex::refactor::system::admit_system_source_inventory(system);
  if (admitted) return std::nullopt;
  return admitted.error().message();
}

constexpr int kBoards = 10;
constexpr int kNets = 8;
// The first four of a board's eight nets are the cabled ones. The same constant sets the
// generator's `chained` count and picks the net names in system_of, so the names keep matching the
// cabling when it changes.
constexpr int kChained = 4;

// Writes and prepares the system of this size on the first call and returns the same object
// afterwards. The static map keeps it for the rest of the run, so references to it, and pointers
// into its prepared state, outlive a single benchmark.
System& system_of(int modules) {
  static std::map<int, std::unique_ptr<System>> systems;
  // operator[] inserts a null pointer for a new size, so a null slot means "not asked for yet".
  // The slot is filled before the files are written, so a failed attempt is also remembered and
  // not repeated.
  auto& slot = systems[modules];
  if (slot) return *slot;
  slot = std::make_unique<System>();
  const auto written = norvex::cli::inspect::testing::write_generated_system(
      fs::canonical(slot->dir.path()), {.boards = kBoards,
                                        .modules = modules,
                                        .chained = kChained,
                                        .board_nets = [](int board) {
                                          // Board 3 gets B3_BUS0 to B3_BUS3 and then B3_LOCAL4 to
                                          // B3_LOCAL7: the index runs on through both groups, and
                                          // the board prefix keeps names of different boards
                                          // apart.
                                          std::vector<std::string> nets;
                                          for (int i = 0; i < kNets; ++i) {
                                            nets.push_back("B" + std::to_string(board) +
                                                           (i < kChained ? "_BUS" : "_LOCAL") + std::to_string(i));
                                          }
                                          return nets;
                                        }});
  if (!written) return *slot;  // the benchmarks then fail on an empty System
  slot->prjmbd = written->prjmbd;
  slot->document_path = written->document;
  // The clock starts after the files are written, so `prepared_ms` covers opening and preparing
  // only.
  const auto start = std::chrono::steady_clock::now();
  auto prepared = mb::system::open_and_prepare_system(slot->prjmbd);
  slot->prepared_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // A failed preparation leaves `prepared` as default-constructed while `prjmbd` and `prepared_ms`
  // are set, and this state is cached like a good one.
  if (prepared) slot->prepared = std::move(*prepared);
  return *slot;
}

// Null when the project has no system document. Otherwise the pointer leads into `s.prepared`, so
// it holds only while that member is neither replaced nor destroyed.
const mb::mbsdoc::LogicalGraph* graph_of(const System& s) {
  const auto& document = s.prepared.project.system_document;
  return document ? &document->graph : nullptr;
}

// The loop shared by the stage benchmarks: `work` gets the cached System and returns false to fail
// the run. Counters that `work` sets itself are overwritten on each iteration, so the last one's
// values are reported.
template <class Work>
void measure(benchmark::State& state, Work work) {
  // Fetched before the loop, so generating and preparing a system on its first use stays out of
  // the measured time.
  System& s = system_of(static_cast<int>(state.range(0)));
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    // A new scope for each iteration makes the figures those of one pass, not a sum. They are read
    // after `work` has returned, so what it allocated and freed again still counts towards the
    // peak.
    norvex::bench::AllocationScope scope;
    if (!work(s)) {
      state.SkipWithError("stage failed");
      break;
    }
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["system_prepared_ms"] = s.prepared_ms;
  state.counters["allocations"] = static_cast<double>(allocations);
  // The heap peak is in decimal megabytes, the resident size below in binary ones: 5,000,000 bytes
  // show as 5.0, 2048 KiB as 2.0.
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_Inspection(benchmark::State& state) {
  measure(state, [&](System& s) {
    auto inspection = inspect::build_system_net_inspection(s.prepared, graph_of(s), s.document_path, admission);
    if (inspection) state.counters["system_nets"] = static_cast<double>(inspection->partitions.size());
    benchmark::DoNotOptimize(inspection);
    return inspection.has_value();
  });
}

// Times the printing alone: the inspection is built once, ahead of the loop, from the same cached
// System that measure looks up again.
void BM_Report(benchmark::State& state) {
  System& s0 = system_of(static_cast<int>(state.range(0)));
  const auto inspection = inspect::build_system_net_inspection(s0.prepared, graph_of(s0), s0.document_path, admission);
  if (!inspection) {
    state.SkipWithError("inspection failed");
    return;
  }
  std::string written;
  measure(state, [&](System&) {
    // Clearing drops the text of the previous pass, so after the loop `written` holds one report
    // and both the copy and `report_bytes` refer to a single one. The buffer's capacity is
    // normally kept, so later passes rarely pay for its growth.
    written.clear();
    auto printed = inspect::print_system_nets_report(
        [&](std::string_view piece) -> std::expected<void, norvex::platform::IoError> {
          written.append(piece);
          return {};
        },
        *inspection);
    return printed.has_value();
  });
  // The floor: the same bytes copied once.
  const auto start = std::chrono::steady_clock::now();
  // Timed by hand after the loop, so it adds nothing to the benchmark's own time. It includes the
  // allocation of the new string.
  std::string copy(written);
  benchmark::DoNotOptimize(copy);
  state.counters["copy_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  state.counters["report_bytes"] = static_cast<double>(written.size());
}

void BM_WholeAction(benchmark::State& state) {
  measure(state, [&](System& s) {
    // Opened anew from the file in each pass. The cached `s.prepared` is not used, only the paths
    // of the System are.
    auto prepared = mb::system::open_and_prepare_system(s.prjmbd);
    if (!prepared) return false;
    const auto& document = prepared->project.system_document;
    auto inspection = inspect::build_system_net_inspection(*prepared, document ? &document->graph : nullptr,
                                                           s.document_path, admission);
    if (!inspection) return false;
    std::size_t bytes = 0;
    auto printed = inspect::print_system_nets_report(
        [&](std::string_view piece) -> std::expected<void, norvex::platform::IoError> {
          // The sink only counts bytes, so no report text is gathered and the heap peak holds none
          // of it, unlike in BM_Report.
          bytes += piece.size();
          return {};
        },
        *inspection);
    benchmark::DoNotOptimize(bytes);
    return printed.has_value();
  });
}

// The rows of the documents for an output in the System's own folder.
std::expected<norvex::review_documents::SystemRenameTemplate, norvex::refactor::RefactorError> rows_of(
    const System& s, const inspect::SystemNetInspection& inspection, const inspect::IntermediaryPinSet& pins,
    const fs::path& output) {
  return to::build_rename_template_rows({.system = s.prepared,
                                         .graph = graph_of(s),
                                         .output_path = output,
                                         .connection_owned_pin_keys = pins,
                                         .sources_admitted = inspection.sources_admitted,
                                         .complete = inspection.complete,
                                         .issues = inspect::format_inspection_issues(inspection)});
}

// The inputs that the row and file stages share. Both parts come from one System and must be
// passed to rows_of together with that same System.
struct Inspected {
  inspect::SystemNetInspection inspection;
  inspect::IntermediaryPinSet pins;
};

std::optional<Inspected> inspected(System& s) {
  auto inspection = inspect::build_system_net_inspection(s.prepared, graph_of(s), s.document_path, admission);
  auto pins = inspect::collect_intermediary_pins(s.prepared, graph_of(s), s.document_path);
  // Either failure gives nullopt, so the callers' "inspection failed" may also mean that
  // collecting the pins failed.
  if (!inspection || !pins) return std::nullopt;
  return Inspected{std::move(*inspection), std::move(*pins)};
}

void BM_TemplateRows(benchmark::State& state) {
  System& s0 = system_of(static_cast<int>(state.range(0)));
  const auto in = inspected(s0);
  if (!in) return state.SkipWithError("inspection failed");
  measure(state, [&](System& s) {
    // `out.json` is passed only as the output path the rows are built for; this benchmark calls no
    // writer and has nothing to remove.
    auto rows = rows_of(s, in->inspection, in->pins, s.prjmbd.parent_path() / "out.json");
    benchmark::DoNotOptimize(rows);
    return rows.has_value();
  });
}

void BM_InspectionJson(benchmark::State& state) {
  System& s0 = system_of(static_cast<int>(state.range(0)));
  const auto in = inspected(s0);
  if (!in) return state.SkipWithError("inspection failed");
  const auto rows = rows_of(s0, in->inspection, in->pins, s0.prjmbd.parent_path() / "out.json");
  if (!rows) return state.SkipWithError("rows failed");
  std::string written;
  measure(state, [&](System&) {
    // The rows are built before the loop, so only the rendering is timed. Each pass assigns a
    // fresh string, so its allocation is counted every time, and an empty result counts as a
    // failure.
    written = to::system_net_inspection_json(*rows);
    return !written.empty();
  });
  const auto start = std::chrono::steady_clock::now();
  std::string copy(written);
  benchmark::DoNotOptimize(copy);
  state.counters["copy_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  state.counters["json_bytes"] = static_cast<double>(written.size());
}

// Each template as a new file, removed again after the iteration.
void BM_TemplateFiles(benchmark::State& state) {
  System& s0 = system_of(static_cast<int>(state.range(0)));
  const auto in = inspected(s0);
  if (!in) return state.SkipWithError("inspection failed");
  const fs::path folder = s0.prjmbd.parent_path();
  measure(state, [&](System& s) {
    // The rows are rebuilt inside the timed work, so this figure includes the stage that
    // BM_TemplateRows measures alone. The CSV below is written from the prepared System, not from
    // these rows.
    auto rows = rows_of(s, in->inspection, in->pins, folder / "t.json");
    if (!rows || !to::write_rename_template_json_file(folder / "t.json", *rows)) return false;
    auto csv = to::write_rename_template_csv(s.prepared, folder / "t.csv", in->inspection.sources_admitted);
    if (!csv) return false;
    state.counters["csv_rows"] = static_cast<double>(*csv);
    // The size has to be read before the removal below. Both the size query and the removals are
    // part of the timed iteration.
    state.counters["template_bytes"] = static_cast<double>(fs::file_size(folder / "t.json"));
    fs::remove(folder / "t.json");
    fs::remove(folder / "t.csv");
    return true;
  });
}

void BM_WholeActionWithFiles(benchmark::State& state) {
  // This first call already generates and prepares the system, because the folder is needed before
  // measure runs.
  const fs::path folder = system_of(static_cast<int>(state.range(0))).prjmbd.parent_path();
  measure(state, [&](System& s) {
    auto prepared = mb::system::open_and_prepare_system(s.prjmbd);
    if (!prepared) return false;
    const auto& document = prepared->project.system_document;
    const auto* graph = document ? &document->graph : nullptr;
    auto inspection = inspect::build_system_net_inspection(*prepared, graph, s.document_path, admission);
    auto pins = inspect::collect_intermediary_pins(*prepared, graph, s.document_path);
    if (!inspection || !pins) return false;
    std::size_t bytes = 0;
    auto printed = inspect::print_system_nets_report(
        [&](std::string_view piece) -> std::expected<void, norvex::platform::IoError> {
          bytes += piece.size();
          return {};
        },
        *inspection);
    if (!printed) return false;
    // The flag picks the writer, not the file format: false writes the rename template, true the
    // inspection, and both names end in .json. The rows are built once per file because each
    // carries its own output path.
    for (const auto& [name, json] : {std::pair{"t.json", false}, std::pair{"i.json", true}}) {
      auto rows = to::build_rename_template_rows({.system = *prepared,
                                                  .graph = graph,
                                                  .output_path = folder / name,
                                                  .connection_owned_pin_keys = *pins,
                                                  .sources_admitted = inspection->sources_admitted,
                                                  .complete = inspection->complete,
                                                  .issues = inspect::format_inspection_issues(*inspection)});
      if (!rows) return false;
      auto written = json ? to::write_system_net_inspection_file(folder / name, *rows)
                          : to::write_rename_template_json_file(folder / name, *rows);
      if (!written) return false;
      // Removed at once, so the next pass finds neither file in the folder.
      fs::remove(folder / name);
    }
    return true;
  });
}

}  // namespace

// The arguments are module counts, read as `state.range(0)`. Whichever benchmark first runs at a
// size pays for preparing it, outside its loop, and the later ones reuse that system.
BENCHMARK(BM_TemplateRows)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InspectionJson)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateFiles)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
// Fixed at one iteration, so the time and counters come from a single pass that includes reopening
// the project.
BENCHMARK(BM_WholeActionWithFiles)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Inspection)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeAction)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
