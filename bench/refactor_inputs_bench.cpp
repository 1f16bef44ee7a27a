/*
 * Times three kinds of refactor input, each built in full before its measured loop so that
 * generating the input stays out of the phase times. Fixtures number their identifiers through one
 * helper, which lets rows, labels, nets and edits refer to each other by index. In the loop, clock
 * readings wrap just the phase calls and add up over the iterations, to be divided by the
 * iteration count afterwards. Allocation count and heap peak are instead overwritten by each
 * completed iteration, so the last one is reported. A phase that fails marks the benchmark as
 * skipped and leaves the loop before its result is dereferenced.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <stdexcept>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/json_tape.hpp"
#include "core/json_text_reader.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/compiled_view/view_admission.hpp"
#include "design/internal/compiled_view/view_document/view_test_support.hpp"
#include "peak_memory.hpp"
#include "refactor/csv_input/field_map_csv.hpp"
#include "refactor/csv_input/field_map_resolution.hpp"
#include "refactor/csv_input/field_map_test_support.hpp"
#include "refactor/input/naming_review.hpp"
#include "refactor/input/review_test_support.hpp"
#include "refactor/validation/authored_field_readback.hpp"

// The refactor's decision inputs at two sizes each: a field-map CSV read and resolved against a
// project of as many fields, a naming review proved against a generated view, and the readback
// of reviewed edits over ten times as many compiled facts. Each reports the time per phase, the
// allocations and the most heap held; the parses are set beside reading the same bytes onto a
// JSON tape.

namespace {

namespace fs = std::filesystem;
namespace cv = norvex::design::internal::compiled_view;
namespace jo = norvex::design::internal::json_output;
namespace rf = norvex::refactor;
using norvex::bench::AllocationScope;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Gives the baseline for the parse ratio: the faster of two reads of the same text, so a cold
// first pass does not inflate it. Reader and tape are built anew inside the timed span, so their
// construction counts too.
double tape_seconds(const std::string& text) {
  double best = 1e9;
  for (int i = 0; i < 2; ++i) {
    const auto start = Clock::now();
    norvex::core::JsonTextReader reader(text);
    norvex::core::JsonTape tape;
    benchmark::DoNotOptimize(tape.read(reader));
    best = std::min(best, seconds_since(start));
  }
  return best;
}

std::string n_text(const char* prefix, std::int64_t i) { return prefix + std::to_string(i); }

// ---- Field maps: one project of `rows` nets, each named by one net label in one of 16
// documents; the CSV renames every label and its net.

struct FieldMapCase {
  // Members initialise in declaration order, and each path is derived from one above it: the
  // directory must exist before canonical() can resolve it, and the project and map paths need
  // root. Keep this order.
  norvex::testing::ScopedTempDir dir;
  fs::path root = fs::canonical(dir.path());
  fs::path project = root / "board" / "board.PrjPcb";
  fs::path map = root / "map.csv";
  rf::testing::FakeProjectServices services;
};

void BM_FieldMapCsv(benchmark::State& state) {
  const std::int64_t rows = state.range(0);
  FieldMapCase c;
  norvex::testing::write_test_file(c.project, "x");
  rf::CompiledFieldMapProject compiled;
  compiled.project_folder = c.project.parent_path();
  std::vector<rf::FieldMapRow> map_rows;
  // The documents s0 to s15 must exist under the names the loop below computes with i % 16.
  for (int d = 0; d < 16; ++d) norvex::testing::write_test_file(compiled.project_folder / (n_text("s", d) + ".SchDoc"), "x");
  for (std::int64_t i = 0; i < rows; ++i) {
    const std::string document = n_text("s", i % 16) + ".SchDoc";
    const std::string net = n_text("N", i);
    const std::string name = n_text("SIG_", i);
    compiled.nets.push_back({net, name});
    // The compiled fact and the CSV row must agree on document, label id, net and old text. For i
    // = 17 both say s1.SchDoc, U17, N17 and SIG_17, and the row renames label and net alike to
    // SIG_17_R.
    compiled.fields.push_back(rf::testing::authored_fact(document, "net_label", n_text("U", i), "Text", name, {net}));
    map_rows.push_back(rf::testing::field_map_row(
        {"board/board.PrjPcb", net, name, name + "_R", document, "net_label", "Text", name, name + "_R", n_text("U", i), ""}));
  }
  c.services.add_project(c.project, std::move(compiled));
  norvex::testing::write_test_file(c.map, rf::testing::field_map_csv_text(map_rows));
  // The rows now live in the file, so their strings are released before measuring starts; the
  // vector keeps its own buffer.
  map_rows.clear();

  double read_seconds = 0;
  double resolve_seconds = 0;
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  std::size_t edits = 0;
  for (auto _ : state) {
    // A new scope for each iteration keeps the figures per pass. It spans both phases, and the
    // rows read are still held while they are resolved.
    const AllocationScope scope;
    auto start = Clock::now();
    auto csv = rf::read_field_map_csv_rows(c.map, 1u << 30);
    read_seconds += seconds_since(start);
    if (!csv) {
      state.SkipWithError(csv.error().message().c_str());
      break;
    }
    start = Clock::now();
    auto plans = rf::resolve_field_map_rows(csv->canonical_path, csv->rows, std::vector{c.project}, "CSV", 2, c.services);
    resolve_seconds += seconds_since(start);
    if (!plans) {
      state.SkipWithError(plans.error().message().c_str());
      break;
    }
    // Reset so that the counter shows the edits of one pass, not the sum over the passes.
    edits = 0;
    for (const auto& document : plans->front().document_edits) edits += document.edits.size();
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  // The lower bound of 1 keeps the divisions below defined. The template argument is spelled out
  // because std::max needs both operands to have one type.
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["edits"] = static_cast<double>(edits);
  state.counters["read_ms"] = read_seconds / n * 1e3;
  state.counters["resolve_ms"] = resolve_seconds / n * 1e3;
  // Seconds per pass and row, scaled to microseconds: 4 s in total over 2 passes of 100,000 rows
  // gives 20.
  state.counters["us_per_row"] = (read_seconds + resolve_seconds) / n / static_cast<double>(rows) * 1e6;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
// The second size doubles the first, so a cost linear in the rows leaves us_per_row about level,
// and a steeper one raises it.
BENCHMARK(BM_FieldMapCsv)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- Naming reviews: a view of `nets` root nets, each named by one net label, and the review
// explaining all of them.

norvex::design::internal::compilation::ValidatedCompiledView generated_view(std::int64_t nets) {
  using norvex::design::internal::compilation::testing::uid_key;
  auto v = norvex::design::internal::compilation::testing::small_view();
  // Both references point into v, so they may be used only until v is moved into the check below.
  auto& root = v.definitions[0];
  auto& source = norvex::design::internal::compilation::testing::design_source(v);
  for (std::int64_t i = 0; i < nets; ++i) {
    const std::string net = n_text("M", i);
    const std::string name = n_text("SIG_", i);
    const auto key = uid_key(jo::SchematicObjectKind::NetLabel, n_text("L", i));
    root.nets.push_back({net, name, {}});
    // Copies the first naming row as a template, which requires small_view() to supply one. Net,
    // aliases and origin are then replaced; whatever else the row holds is kept.
    source.net_naming.push_back(source.net_naming.front());
    source.net_naming.back().net_ref = net;
    source.net_naming.back().aliases = {};
    // The origin names the same key and Text field that the next line adds, so net M5 is named by
    // label L5, whose text is SIG_5.
    source.net_naming.back().origin = jo::KnownNamingOrigin{jo::NamingOriginKind::Authored, jo::LocalWinningField{key, jo::SourceFieldName::Text}};
    source.schematic_graph.fields.push_back({key, jo::SourceFieldName::Text, name, {{"PG1", "PD1", net, name, false}}});
  }
  auto admitted = norvex::design::internal::compilation::check_compiled_view_c0(std::move(v), {});
  // The return type has no room for an error, so a view that is refused ends in an exception.
  if (!admitted) throw std::runtime_error(admitted.error().message());
  return std::move(*admitted);
}

void BM_NamingReviewProof(benchmark::State& state) {
  const std::int64_t nets = state.range(0);
  const auto view = generated_view(nets);
  std::vector<jo::NetOccurrence> targets;
  // Targets are the generated nets alone; nets that small_view() may bring along are not asked
  // for.
  for (std::int64_t i = 0; i < nets; ++i) targets.push_back({{}, n_text("M", i)});
  auto review = rf::testing::generate_review(view, targets);
  if (!review) {
    state.SkipWithError(review.error().message().c_str());
    return;
  }
  const std::string text = review->review_text("view.json");
  // Measured ahead of the loop, so the tape's allocations stay outside every scope.
  const double tape = tape_seconds(text);
  double parse_seconds = 0;
  double prove_seconds = 0;
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    const AllocationScope scope;
    auto start = Clock::now();
    auto document = rf::parse_naming_review(text);
    parse_seconds += seconds_since(start);
    if (!document) {
      state.SkipWithError(document.error().message().c_str());
      break;
    }
    start = Clock::now();
    // Proves the parsed review against the very view it was generated from.
    auto proved = rf::check_naming_review(*document, view);
    prove_seconds += seconds_since(start);
    if (!proved) {
      state.SkipWithError(proved.error().message().c_str());
      break;
    }
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["explanations"] = static_cast<double>(nets);
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["parse_ms"] = parse_seconds / n * 1e3;
  // Mean parse time over the best tape time: 2 means parsing costs twice a plain tape read.
  state.counters["parse_vs_tape"] = parse_seconds / n / tape;
  state.counters["prove_ms"] = prove_seconds / n * 1e3;
  state.counters["us_per_explanation"] = (parse_seconds + prove_seconds) / n / static_cast<double>(nets) * 1e6;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_NamingReviewProof)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- Readback: `edits` reviewed edits over ten times as many facts in 16 documents.

void BM_AuthoredFieldReadback(benchmark::State& state) {
  const std::int64_t edits = state.range(0);
  const std::int64_t facts_count = edits * 10;
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  for (int d = 0; d < 16; ++d) norvex::testing::write_test_file(root / (n_text("s", d) + ".SchDoc"), "x");
  std::vector<rf::AuthoredFieldFact> facts;
  rf::ReviewedFieldIntent intent;
  for (std::int64_t i = 0; i < facts_count; ++i) {
    const std::string document = n_text("s", i % 16) + ".SchDoc";
    facts.push_back(rf::testing::authored_fact(document, "net_label", n_text("U", i), "Text", n_text("V", i), {n_text("N", i)}));
    // One fact in ten gets an edit, which yields exactly `edits` of them. Multiples of 10 modulo
    // 16 are always even, so the edits fall in the eight even-numbered documents, while the facts
    // fill all sixteen.
    if (i % 10 == 0) {
      // The new value equals the text of fact i, as if the edit had already been applied, so the
      // readback finds what it expects.
      intent[document].push_back(rf::FieldEdit{"net_label", n_text("U", i), "", "Text", "old", n_text("V", i)});
    }
  }
  double seconds = 0;
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    const AllocationScope scope;
    const auto start = Clock::now();
    auto verified = rf::verify_authored_field_readback(facts, root, intent);
    seconds += seconds_since(start);
    if (!verified) {
      state.SkipWithError(verified.error().message().c_str());
      break;
    }
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["edits"] = static_cast<double>(edits);
  state.counters["facts"] = static_cast<double>(facts_count);
  state.counters["readback_ms"] = seconds / n * 1e3;
  // Divided by facts, not edits: 10,000 edits mean 100,000 facts, so 0.1 s per pass reads as 1.
  state.counters["us_per_fact"] = seconds / n / static_cast<double>(facts_count) * 1e6;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_AuthoredFieldReadback)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
