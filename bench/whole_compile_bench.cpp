// The whole compile of generated hierarchical projects of two sizes: a tree of sheets, each
// placing up to four child sheets through symbols whose entries meet the child's ports, with
// chains of parts joined by wires and labels, power ports on every part and a two-part
// component. Two one-sheet shapes load what one sheet can hold: many free net labels beside
// signal harness lines (some labels on them), and many parts each named by a record of the
// project's annotation file. The projects are written to a temporary folder once per shape.
// The compile is timed as a whole (time, peak heap, allocations) and step by step, so that a
// step whose cost grows faster than the design shows in the ratio between the two sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/testing_temp_dir.hpp"
#include "peak_memory.hpp"
#include "product_bench_support.hpp"
#include "design/assembly_parts/compile_state.hpp"
#include "design/assembly_parts/compiler.hpp"
#include "design/assembly_parts/sequencer.hpp"
#include "design/source/native_loader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace assembly = norvex::design::assembly_parts;
namespace source = norvex::design::source;
using norvex::sch::schdoc::testing::compound_file;
using norvex::sch::schdoc::testing::kSheet;
using norvex::sch::schdoc::testing::warehouse;

constexpr int kChildrenPerSheet = 4;

std::string num(std::int64_t n) { return std::to_string(n); }

std::string wire(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, const std::string& id) {
  return "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=" + num(x1) + "|Y1=" + num(y1) + "|X2=" + num(x2) +
         "|Y2=" + num(y2) + "|UniqueID=" + id;
}

std::string label(const std::string& text, std::int64_t x, std::int64_t y, const std::string& id) {
  return "|RECORD=25|OwnerIndex=0|Text=" + text + "|Location.X=" + num(x) + "|Location.Y=" + num(y) + "|UniqueID=" + id;
}

std::string power(const std::string& text, std::int64_t x, std::int64_t y, const std::string& id) {
  return "|RECORD=17|OwnerIndex=0|Text=" + text + "|Location.X=" + num(x) + "|Location.Y=" + num(y) + "|UniqueID=" + id;
}

std::string harness_line(std::int64_t x1, std::int64_t x2, std::int64_t y, const std::string& id) {
  return "|RECORD=218|OwnerIndex=0|LocationCount=2|X1=" + num(x1) + "|Y1=" + num(y) + "|X2=" + num(x2) +
         "|Y2=" + num(y) + "|UniqueID=" + id;
}

std::string sheet_file(int sheet) { return sheet == 0 ? "Top.SchDoc" : "S" + num(sheet) + ".SchDoc"; }

// What a generated project holds: its number of sheets, the parts on each, and on the top
// sheet only, free net labels and signal harness lines beside the parts; `annotated` writes an
// annotation file naming every part of the top sheet.
struct Shape {
  int sheets = 0;
  int parts = 0;
  int labels = 0;
  int lines = 0;
  bool annotated = false;
  auto operator<=>(const Shape&) const = default;
};

// Free labels in rows of 100, 100 apart, right of the parts; ten harness lines per row of
// labels, 900 long: the first of each ten runs through its row's labels, the other nine between
// two rows, so a tenth of the labels sit on a harness and every label has lines near it.
void add_labels_and_lines(const Shape& shape, std::vector<std::string>& records) {
  constexpr std::int64_t kLeft = 20000;
  for (int i = 0; i < shape.labels; ++i) {
    records.push_back(label("F" + num(i), kLeft + (i % 100) * 100, (i / 100) * 100, "FL" + num(i)));
  }
  for (int k = 0; k < shape.lines; ++k) {
    const std::int64_t column = k % 10;
    const std::int64_t y = (k / 10) * 100 + (column == 0 ? 0 : 50);
    records.push_back(harness_line(kLeft + column * 1000, kLeft + column * 1000 + 900, y, "H" + num(k)));
  }
}

// The records of one sheet after its sheet record (which is record 0, so the first record
// here is owner index 1). Parts sit in rows of up to 100, pin B of each wired to pin A of the
// next in its row under the label N<i>; the first row starts at port IN and ends at port OUT.
// Each child symbol's entry IN meets label N<j> and its entry OUT label N<j+1>, so the
// child's chain joins the parent's. Coordinates stay within the 16-bit range of the fields
// (rows 300 apart hold 10k parts).
std::vector<std::string> sheet_records(int sheet, int parts, const std::vector<int>& children) {
  constexpr int kRow = 100;
  std::vector<std::string> records;
  const auto add = [&](std::string record) {
    records.push_back(std::move(record));
    return static_cast<std::int64_t>(records.size());  // its owner index
  };
  for (int i = 0; i < parts; ++i) {
    const std::int64_t x = (i % kRow) * 100;
    const std::int64_t y = (i / kRow) * 300;
    const std::string part = num(i);
    const std::string at = "|Location.Y=" + num(y);
    const std::int64_t owner = add("|RECORD=1|OwnerIndex=0|PartCount=2|CurrentPartId=1|UniqueID=C" + part +
                                   "|Location.X=" + num(x) + at);
    const std::string own = "|OwnerIndex=" + num(owner);
    add("|RECORD=34" + own + "|Name=Designator|Text=R" + num(sheet) + "_" + part);
    add("|RECORD=2" + own + "|OwnerPartId=1|Designator=1|Name=A|Location.X=" + num(x) + at + "|UniqueID=A" + part);
    add("|RECORD=2" + own + "|OwnerPartId=1|Designator=2|Name=B|Location.X=" + num(x + 50) + at + "|UniqueID=B" + part);
    add("|RECORD=2" + own + "|OwnerPartId=1|Designator=3|Name=P|Location.X=" + num(x + 25) +
        "|Location.Y=" + num(y - 50) + "|UniqueID=P" + part);
    add(power(i % 2 == 0 ? "GND" : "VCC", x + 25, y - 50, "PW" + part));
    if ((i + 1) % kRow != 0 && i + 1 < parts) {
      add(wire(x + 50, y, x + 100, y, "W" + part));
      add(label("N" + part, x + 75, y, "L" + part));
    }
  }
  const std::int64_t end = (std::min(parts, kRow) - 1) * 100 + 50;
  add(wire(-100, 0, 0, 0, "WIN"));
  add("|RECORD=18|OwnerIndex=0|Name=IN|Location.X=-130|Location.Y=0|Width=30|UniqueID=PORTIN");
  add(wire(end, 0, end + 50, 0, "WOUT"));
  add("|RECORD=18|OwnerIndex=0|Name=OUT|Location.X=" + num(end + 50) + "|Location.Y=0|Width=30|UniqueID=PORTOUT");
  // A component of two parts placed apart, each part with its own pin on ground.
  for (int part = 1; part <= 2; ++part) {
    const std::int64_t x = (part - 1) * 200;
    const std::int64_t owner = add("|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=" + num(part) + "|UniqueID=U" +
                                   num(part) + "|Location.X=" + num(x) + "|Location.Y=-500");
    const std::string own = "|OwnerIndex=" + num(owner);
    add("|RECORD=34" + own + "|Name=Designator|Text=U" + num(sheet));
    add("|RECORD=2" + own + "|OwnerPartId=" + num(part) + "|Designator=" + num(part) + "|Name=G|Location.X=" + num(x) +
        "|Location.Y=-500|UniqueID=UP" + num(part));
    add(power("GND", x, -500, "UG" + num(part)));
  }
  for (std::size_t j = 0; j < children.size(); ++j) {
    const std::int64_t x = 1000 + static_cast<std::int64_t>(j) * 300;
    const std::string id = num(static_cast<std::int64_t>(j));
    const std::int64_t owner =
        add("|RECORD=15|OwnerIndex=0|Location.X=" + num(x) + "|Location.Y=-1000|XSize=100|YSize=80|UniqueID=SYM" + id);
    const std::string own = "|OwnerIndex=" + num(owner);
    add("|RECORD=32" + own + "|Text=Sheet" + num(children[j]));
    add("|RECORD=33" + own + "|Text=" + sheet_file(children[j]));
    add("|RECORD=16" + own + "|Name=IN|Side=0|DistanceFromTop=2|UniqueID=EIN" + id);
    add("|RECORD=16" + own + "|Name=OUT|Side=1|DistanceFromTop=4|UniqueID=EOUT" + id);
    add(wire(x - 50, -1020, x, -1020, "WEIN" + id));
    add(label("N" + id, x - 50, -1020, "LEIN" + id));
    add(wire(x + 100, -1040, x + 150, -1040, "WEOUT" + id));
    add(label("N" + num(static_cast<std::int64_t>(j) + 1), x + 150, -1040, "LEOUT" + id));
  }
  return records;
}

// A project of the shape's sheets in a tree: sheet k > 0 is placed by sheet (k - 1) / 4.
struct GeneratedProject {
  norvex::testing::ScopedTempDir dir;
  fs::path root;
  std::uint64_t bytes = 0;

  explicit GeneratedProject(const Shape& shape) {
    root = dir.path();
    const int sheets = shape.sheets;
    const int parts = shape.parts;
    std::vector<std::vector<int>> children(static_cast<std::size_t>(sheets));
    for (int k = 1; k < sheets; ++k) children[static_cast<std::size_t>((k - 1) / kChildrenPerSheet)].push_back(k);
    std::string project = "[Design]\r\nHierarchyMode=2\r\n";
    for (int k = 0; k < sheets; ++k) {
      project += "[Document" + num(k + 1) + "]\r\nDocumentPath=" + sheet_file(k) + "\r\n";
      std::vector<std::string> records{std::string(kSheet)};
      for (std::string& record : sheet_records(k, parts, children[static_cast<std::size_t>(k)])) {
        records.push_back(std::move(record));
      }
      if (k == 0) add_labels_and_lines(shape, records);
      write(root / sheet_file(k), compound_file({{"FileHeader", warehouse(records)}}));
    }
    write(root / "Board.PrjPcb", project);
    if (shape.annotated) write(root / "Board.Annotation", annotation(parts));
  }

  // One designator record for each part C<i> of the top sheet, renaming R0_<i> to A<i>.
  static std::string annotation(int parts) {
    std::string text = "[DesignatorManager]\r\n";
    for (int i = 0; i < parts; ++i) {
      const std::string n = num(i + 1);
      text += "LogicalDesignator" + n + "=R0_" + num(i) + "\r\nDocumentName" + n + "=Top.SchDoc\r\nUniqueId" + n +
              "=\\C" + num(i) + "\r\nPhysicalDesignator" + n + "=A" + num(i) + "\r\n";
    }
    return text;
  }

  void write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) std::abort();
    bytes += text.size();
  }
};

const GeneratedProject& project_of(const benchmark::State& state) {
  static std::map<Shape, std::unique_ptr<GeneratedProject>> projects;
  const Shape shape{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2)), static_cast<int>(state.range(3)), state.range(4) != 0};
  std::unique_ptr<GeneratedProject>& held = projects[shape];
  if (!held) held = std::make_unique<GeneratedProject>(shape);
  return *held;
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
  if (!root) return std::unexpected(std::move(root.error()));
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
