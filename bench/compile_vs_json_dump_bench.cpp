// The compile command's work against json-dump's on the same files, in one run: generated
// projects of 100 and 200 sheets (see generated_project.hpp), each sheet with fifty parts of
// three pins, wires, net labels, power ports, the ports IN and OUT and a two-part component, the
// last sheet placed as a channel repeated four times. The compile goes from the project file to
// the text of its compilation, as `compile` prints it; json-dump renders every sheet of the
// project as `json-dump` does, one after the other. Each is measured apart: wall time and CPU
// time from runs that do not count allocations, peak heap and allocations from a run that does
// (the counters would otherwise weigh on the compile, which allocates far more). The ratio of the
// compile's CPU to json-dump's is set beside its goal, and the second size gives the growth of
// each from the first; the compile's growth is then taken again from pairs of readings of the two
// sizes taken one after the other (see paired_growth), and that figure is set beside its goal.
// The real board project beside the checkout is compared the same way.
// Each stage of the compile (the road's load, preparation, native compilation and rendering, and
// within the preparation every step of the sequencer) is printed from the counted run with its
// own CPU, peak heap above what was live when it began, the heap it left live and its
// allocations.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "allocation_tracking.hpp"
#include "core/testing_temp_dir.hpp"
#include "core/stable_hash.hpp"
#include "core/stage_probe.hpp"
#include "generated_project.hpp"
#include "peak_memory.hpp"
#include "product_bench_support.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "design/json_rows.hpp"
#include "design/internal/project/design_limits.hpp"
#include "design/budgets.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"
#include "sch/json/schdoc_json.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace {

namespace design = norvex::design;
using norvex::bench::GeneratedProject;

constexpr int kPartsPerSheet = 50;
constexpr int kChannels = 4;
// The compile's CPU over json-dump's that a generated project may reach, and the real project.
constexpr double kGeneratedGoalRatio = 40.0;
constexpr double kRealGoalRatio = 4.0;
// The growth of the compile's CPU from 100 to 200 generated sheets it may reach.
constexpr double kGrowthGoal = 2.05;

double cpu_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The part of the process's CPU time spent in the kernel so far. Most of it, in a compile, is
// the first touch of memory the allocator takes fresh from the system, which a later compile in
// the same process finds already there: it says how much of a timed run's CPU its heap's growth
// cost. The kernel samples the split between user and system time at its clock's ticks, so the
// figure is good to a few milliseconds.
double system_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
}

// What one piece of work cost, and the bytes of text it made.
struct Figures {
  double wall_s = 0;
  double cpu_s = 0;
  double system_s = 0;
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t output_bytes = 0;
};

// Whether a measured run counts its allocations. The counters sit on every allocation and
// release the program makes (an atomic update and a size query each), which the program itself
// does not pay: times are taken from runs that do not count.
enum class Counted : bool { No, Yes };

// Runs the work (which gives the bytes of its text, or an error text) and measures it; the
// error text when it fails. Allocations and peak heap only when counted.
template <class Work>
std::pair<Figures, std::string> measure(Work&& work, Counted counted) {
  Figures figures;
  std::string failure;
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = cpu_seconds();
  const double system_start = system_seconds();
  {
    std::optional<norvex::bench::AllocationScope> scope;
    if (counted == Counted::Yes) scope.emplace();
    auto bytes = work();
    if (bytes) {
      figures.output_bytes = *bytes;
    } else {
      failure = std::move(bytes.error());
    }
    if (scope) {
      figures.allocations = scope->allocations();
      figures.peak_heap = scope->peak_bytes();
    }
  }
  figures.cpu_s = cpu_seconds() - cpu_start;
  figures.system_s = system_seconds() - system_start;
  figures.wall_s = norvex::bench::seconds_since(start);
  return {figures, std::move(failure)};
}

// The times of `timed` with the heap figures of `counted`, two runs of the same work.
Figures timed_with_heap(const Figures& timed, const Figures& counted) {
  Figures figures = counted;
  figures.wall_s = timed.wall_s;
  figures.cpu_s = timed.cpu_s;
  figures.system_s = timed.system_s;
  return figures;
}

// json-dump of every sheet of the project, one after the other, each text let go once made:
// the bytes it would print (each text and its newline).
std::expected<std::uint64_t, std::string> json_dump_sheets(const std::vector<std::filesystem::path>& sheets) {
  std::uint64_t bytes = 0;
  for (const std::filesystem::path& sheet : sheets) {
    auto streams = norvex::sch::schdoc::open_schdoc_streams(sheet);
    if (!streams) return std::unexpected(streams.error().structured());
    auto text = norvex::sch::json::render_schdoc_streams_json(std::move(*streams), false);
    if (!text) return std::unexpected(text.error().structured());
    benchmark::DoNotOptimize(text->held.data());
    bytes += text->text().size() + 1;
  }
  return bytes;
}

// One stage's CPU and allocations in a compile.
struct StageFigures {
  double cpu_s = 0;
  std::uint64_t allocations = 0;
};

// The figures of every stage of one compile, in the order the stages first began, each under
// the stage around it.
class StageRecorder final : public norvex::core::StageProbe {
 public:
  void begin(std::string_view stage) override {
    const int depth = static_cast<int>(open_.size());
    if (std::ranges::none_of(rows_, [&](const Row& r) { return r.name == stage && r.depth == depth; })) {
      rows_.push_back(Row{std::string(stage), depth});
    }
    open_.push_back({stage, norvex::bench::begin_heap_mark(), cpu_seconds()});
  }
  void end(std::string_view stage) override {
    if (open_.empty() || open_.back().name != stage) return;
    const Open opened = open_.back();
    open_.pop_back();
    const norvex::bench::HeapFigures heap = norvex::bench::end_heap_mark(opened.mark);
    const int depth = static_cast<int>(open_.size());
    const auto row = std::ranges::find_if(rows_, [&](const Row& r) { return r.name == stage && r.depth == depth; });
    if (row == rows_.end()) return;
    row->cpu_s += cpu_seconds() - opened.cpu_start;
    row->allocations += heap.allocations;
    row->peak_bytes = std::max(row->peak_bytes, heap.peak_bytes);
    row->retained_bytes += heap.retained_bytes;
  }

  // The CPU and allocations of every run of the stages of that name, at whatever depth.
  StageFigures figures_of(std::string_view stage) const {
    StageFigures figures;
    for (const Row& row : rows_) {
      if (row.name != stage) continue;
      figures.cpu_s += row.cpu_s;
      figures.allocations += row.allocations;
    }
    return figures;
  }

  // The table, a line a stage under a line of headings.
  std::string text(int sheets) const {
    std::string out = fmt::format("{} sheets: {:<46} {:>9} {:>9} {:>9} {:>11}\n", sheets, "stage", "CPU ms", "peak MiB",
                                  "left MiB", "allocations");
    for (const Row& row : rows_) {
      fmt::format_to(std::back_inserter(out), "{} sheets: {:{}}{:<{}} {:9.1f} {:9.2f} {:9.2f} {:11}\n", sheets, "",
                     2 * row.depth, row.name, 46 - 2 * row.depth, row.cpu_s * 1000.0,
                     static_cast<double>(row.peak_bytes) / norvex::bench::kMiB,
                     static_cast<double>(row.retained_bytes) / norvex::bench::kMiB, row.allocations);
    }
    return out;
  }

 private:
  struct Row {
    std::string name;
    int depth = 0;
    double cpu_s = 0;
    std::uint64_t allocations = 0;
    std::uint64_t peak_bytes = 0;
    std::int64_t retained_bytes = 0;
  };
  struct Open {
    std::string_view name;
    norvex::bench::HeapMark mark;
    double cpu_start = 0;
  };
  std::vector<Open> open_;
  std::vector<Row> rows_;
};

// With NORVEX_BENCH_DIGEST set, each compile prints a digest of its text, so that two builds can
// be shown to print the same bytes: the stable hash of the text with the project's folder, which
// the text names and which a generated project has anew in each run, written as "<project>".
// The digest is taken inside the measured compile, so a run that prints it is not one for figures.
void print_text_digest(const std::filesystem::path& project_file, std::string_view text) {
  const std::string folder = project_file.parent_path().string();
  norvex::core::StableHasher digest;
  const auto add = [&](std::string_view bytes) { digest.add_bytes(bytes); };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t found = folder.empty() ? std::string_view::npos : text.find(folder, at);
    add(text.substr(at, found == std::string_view::npos ? std::string_view::npos : found - at));
    if (found == std::string_view::npos) break;
    add("<project>");
    at = found + folder.size();
  }
  std::fprintf(stderr, "digest of the compile of %s: %zu bytes, %016llx\n", project_file.filename().string().c_str(),
               text.size(), static_cast<unsigned long long>(digest.value()));
}

// The compile of the project file to `output`, as `compile -o` writes it: the text written once,
// as it is proved, into a file staged beside the output, its newline added and the file published.
// Its length is the result.
std::expected<std::uint64_t, std::string> compile_project(const std::filesystem::path& project_file,
                                                          const std::filesystem::path& output,
                                                          std::uint64_t* admission_entries = nullptr) {
  const design::internal::project::DesignLimits design_limits;
  const design::internal::project::ContractLimits contract_limits;
  auto out = norvex::platform::StagedOutputFile::beside(output, norvex::platform::staged_output_names());
  auto compiled = design::internal::compilation::compile_entry_file(project_file, design_limits, contract_limits,
                                                          norvex::sch::RowBodies::Skipped,
                                                          design::internal::compilation::ProvedText::Kept, &out,
                                                          design::internal::prepared_design::PageGraph::HandedOver);
  if (!compiled) return std::unexpected(compiled.error().message());
  if (admission_entries != nullptr) {
    *admission_entries = 0;
    for (const auto& definition : compiled->compilation.definitions) {
      *admission_entries += static_cast<std::uint64_t>(std::ranges::count_if(definition.issues, [](const auto& issue) {
        return std::holds_alternative<design::internal::json_output::ComponentAdmissionIssue>(issue);
      }));
    }
  }
  const norvex::core::StageScope rendering("rendering");
  auto fits = design::internal::compilation::check_written_compilation_output(*compiled, contract_limits);
  if (!fits) return std::unexpected(fits.error().message());
  (void)out.write("\n");
  const std::uint64_t bytes = out.size();
  if (auto published = out.publish(); !published) return std::unexpected(published.error().source.display());
  if (std::getenv("NORVEX_BENCH_DIGEST") != nullptr) {
    auto text = norvex::platform::read_file(output);
    if (!text) return std::unexpected(text.error().display());
    text->pop_back();
    print_text_digest(project_file, *text);
  }
  return bytes;
}

void report(benchmark::State& state, const std::string& name, const Figures& figures) {
  state.counters[name + "_ms"] = figures.wall_s * 1000.0;
  state.counters[name + "_cpu_ms"] = figures.cpu_s * 1000.0;
  state.counters[name + "_system_ms"] = figures.system_s * 1000.0;
  state.counters[name + "_peak_heap_MiB"] = static_cast<double>(figures.peak_heap) / norvex::bench::kMiB;
  state.counters[name + "_allocs"] = static_cast<double>(figures.allocations);
  state.counters[name + "_out_MiB"] = static_cast<double>(figures.output_bytes) / norvex::bench::kMiB;
}

struct Comparison {
  Figures compile;
  Figures json_dump;
  // The largest resident size of the process that took the reading that counts.
  std::int64_t peak_rss_kib = 0;
  // From the counted compile.
  StageFigures admissions;
  StageFigures invariants;
  std::uint64_t admission_entries = 0;
};

void print_figures(int sheets, const char* name, const Figures& figures) {
  std::fprintf(stderr,
               "%d sheets: %s %.1f ms, CPU %.1f ms (%.1f ms in the kernel), peak heap %.1f MiB, %llu allocations, "
               "%.1f MiB of text\n",
               sheets, name, figures.wall_s * 1000.0, figures.cpu_s * 1000.0, figures.system_s * 1000.0,
               static_cast<double>(figures.peak_heap) / norvex::bench::kMiB,
               static_cast<unsigned long long>(figures.allocations),
               static_cast<double>(figures.output_bytes) / norvex::bench::kMiB);
}

double ratio(double a, double b) { return b > 0 ? a / b : 0; }

// json-dump's rounds taken just before the timed compile, and as many just after it.
constexpr int kDumpRoundsEachSide = 3;
// A reading whose json-dump ran this much faster on one side of the compile than on the other
// was taken while the machine changed speed, and does not count while another reading held one.
constexpr double kSteadySpeedChange = 1.2;
// The readings taken of each project: the first in the benchmark's own process, the others each
// in a fresh copy of it.
constexpr int kReadings = 5;

// One reading of the compile's time against json-dump's: json-dump's rounds around the timed
// compile, and the compile. Plain bytes, so that a forked child can hand it back through a pipe.
// What failed in a forked copy, as plain bytes: "what: failure", cut to the room; empty when
// nothing failed.
struct FailureText {
  char text[480] = {};

  bool empty() const { return text[0] == '\0'; }
  void set(std::string_view what, std::string_view failure) {
    const std::string whole = fmt::format("{}: {}", what, failure);
    const std::size_t length = std::min(whole.size(), sizeof text - 1);
    std::copy_n(whole.data(), length, text);
    text[length] = '\0';
  }
};

struct Reading {
  Figures rounds[2 * kDumpRoundsEachSide];
  Figures compile;
  std::int64_t peak_rss_kib = 0;
  FailureText failure;
};

// json-dump takes a small part of a second, so a busy moment of the machine moves it much, and
// the speed a shared machine gives a process drifts over the seconds a large compile takes: three
// rounds are taken just before the timed compile and three just after it, so that the rounds see
// the machine as the compile did. One unmeasured round first takes on what the first reading
// costs once per process. The compile publishes its text to `output`.
Reading take_reading(const std::filesystem::path& project_file, const std::vector<std::filesystem::path>& sheets,
                     const std::filesystem::path& output) {
  Reading reading;
  const auto dump_round = [&](Figures* figures) {
    auto [measured, failure] = measure([&] { return json_dump_sheets(sheets); }, Counted::No);
    if (!failure.empty()) reading.failure.set("json-dump", failure);
    if (figures != nullptr) *figures = measured;
    return failure.empty();
  };
  if (!dump_round(nullptr)) return reading;
  for (int round = 0; round < kDumpRoundsEachSide; ++round) {
    if (!dump_round(&reading.rounds[round])) return reading;
  }
  auto [timed, failure] = measure([&] { return compile_project(project_file, output); }, Counted::No);
  if (!failure.empty()) {
    reading.failure.set("compile", failure);
    return reading;
  }
  reading.compile = timed;
  for (int round = kDumpRoundsEachSide; round < 2 * kDumpRoundsEachSide; ++round) {
    if (!dump_round(&reading.rounds[round])) return reading;
  }
  reading.peak_rss_kib = peak_rss_kib();
  return reading;
}

// Runs `work` in a forked copy of this process and gives back the bytes it returned. The copy's
// compile is the first of its process, as a command's is: the benchmark's own process compiles
// nothing while copies are taken (see compare), so a copy finds none of the memory a compile
// touched and pays the first touch of its own. None when the copy could not be made, or did not
// exit normally with all its bytes.
std::optional<std::string> in_fresh_process(const std::function<std::string()>& work) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return std::nullopt;
  }
  if (child == 0) {
    ::close(pipe_ends[0]);
    const std::string bytes = work();
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t step = ::write(pipe_ends[1], bytes.data() + written, bytes.size() - written);
      if (step < 0 && errno == EINTR) continue;
      if (step <= 0) ::_exit(1);
      written += static_cast<std::size_t>(step);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string bytes;
  char buffer[4096];
  bool whole = true;
  for (;;) {
    const ssize_t step = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (step < 0 && errno == EINTR) continue;
    if (step < 0) whole = false;
    if (step <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(step));
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return bytes;
}

// A plain value as bytes, and back; none when the bytes are not one whole value.
template <class T>
std::string as_bytes(const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
std::optional<T> from_bytes(std::string_view bytes) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (bytes.size() < sizeof(T)) return std::nullopt;
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// The counted compile: its figures, or what failed, and the table of its stages.
struct CountedCompile {
  Figures figures;
  FailureText failure;
  // The stages that grow with the components that have no proof, and how many those are.
  StageFigures admissions;
  StageFigures invariants;
  std::uint64_t admission_entries = 0;
};

std::string counted_compile(const std::filesystem::path& project_file, const std::filesystem::path& output,
                            int sheet_count) {
  StageRecorder stages;
  norvex::core::StageProbe* const outer = norvex::core::install_stage_probe(&stages);
  CountedCompile result;
  auto [counted, failure] =
      measure([&] { return compile_project(project_file, output, &result.admission_entries); }, Counted::Yes);
  norvex::core::install_stage_probe(outer);
  result.figures = counted;
  result.admissions = stages.figures_of("component_admissions");
  result.invariants = stages.figures_of("compilation_invariants");
  if (!failure.empty()) result.failure.set("compile", failure);
  return as_bytes(result) + stages.text(sheet_count);
}

// How much faster json-dump ran on one side of the compile than on the other: the slower side's
// median round over the quicker side's. Rounds of a few milliseconds (the shapes' single small
// sheets) are moved more by the clock's grain and one interruption than by the machine's speed,
// and tell nothing: they count as steady.
double speed_change(const Reading& reading) {
  constexpr double kShortestTelling = 0.02;
  const auto median = [&](int first) {
    std::array<double, kDumpRoundsEachSide> cpu{};
    for (int k = 0; k < kDumpRoundsEachSide; ++k) cpu[k] = reading.rounds[first + k].cpu_s;
    std::ranges::sort(cpu);
    return cpu[kDumpRoundsEachSide / 2];
  };
  const double before = median(0);
  const double after = median(kDumpRoundsEachSide);
  if (std::min(before, after) < kShortestTelling) return 1;
  return std::max(before, after) / std::min(before, after);
}

// json-dump's figure in one reading: of the two middle rounds the quicker, which weighs against
// the compile.
Figures dump_figure(const Reading& reading) {
  std::vector<Figures> rounds(std::begin(reading.rounds), std::end(reading.rounds));
  std::ranges::sort(rounds, {}, &Figures::cpu_s);
  return rounds[(rounds.size() - 1) / 2];
}

double reading_ratio(const Reading& reading) { return ratio(reading.compile.cpu_s, dump_figure(reading).cpu_s); }

// The two pieces of work on one project, measured in one run: the times are those of one
// reading, the median of several (see below); the heap figures of each come from one more run
// that counts allocations, the compile's with its stages recorded. None when either fails.
//
// The machine this runs on moves between a fast and a slow speed (json-dump's CPU nearly doubles),
// and can change within the seconds of a large compile, or slow down within the compile alone: one
// reading can set a compile run at one speed against json-dump at another. So kReadings readings
// are taken, each in a fresh copy of the process (see in_fresh_process), and the one whose ratio
// is the median counts (of an even count the higher). A reading in which
// json-dump's own speed moved across the compile does not count while any reading held one speed.
// Every reading is printed with its ratio. The counted compile runs in a fresh copy too. With
// NORVEX_BENCH_ONE_READING set one reading is taken, and it and the counted compile run in this
// process: for a run under a tool that counts instructions, whose times say nothing of the
// machine's speed and which follows one process.
std::optional<Comparison> compare(benchmark::State& state, int sheet_count, const std::filesystem::path& project_file,
                                  const std::vector<std::filesystem::path>& sheets) {
  Comparison comparison;
  const bool one_process = std::getenv("NORVEX_BENCH_ONE_READING") != nullptr;
  const int readings_taken = one_process ? 1 : kReadings;
  for (auto _ : state) {
    const norvex::testing::ScopedTempDir output_folder;
    std::vector<Reading> readings;
    std::vector<Reading> steady;
    for (int attempt = 1; attempt <= readings_taken; ++attempt) {
      // Each run publishes its own file: publication does not replace a file.
      const std::filesystem::path output = output_folder.path() / ("timed-" + std::to_string(attempt) + ".json");
      std::optional<Reading> reading;
      if (one_process) {
        reading = take_reading(project_file, sheets, output);
      } else if (auto bytes = in_fresh_process([&] { return as_bytes(take_reading(project_file, sheets, output)); })) {
        reading = from_bytes<Reading>(*bytes);
      }
      if (!reading) {
        state.SkipWithError("compile: a fresh process for another reading could not be had");
        return std::nullopt;
      }
      if (!reading->failure.empty()) {
        state.SkipWithError(reading->failure.text);
        return std::nullopt;
      }
      const double change = speed_change(*reading);
      std::fprintf(stderr, "%d sheets: json-dump rounds, CPU ms:", sheet_count);
      for (int k = 0; k < 2 * kDumpRoundsEachSide; ++k) {
        std::fprintf(stderr, "%s %.1f", k == kDumpRoundsEachSide ? " | compile |" : "", reading->rounds[k].cpu_s * 1000.0);
      }
      std::fprintf(stderr, "; compile CPU %.1f ms (%.1f ms in the kernel), %.2fx", reading->compile.cpu_s * 1000.0,
                   reading->compile.system_s * 1000.0, reading_ratio(*reading));
      if (change > kSteadySpeedChange) {
        std::fprintf(stderr, " (json-dump's speed moved %.2fx across it)", change);
      } else {
        steady.push_back(*reading);
      }
      std::fprintf(stderr, "\n");
      readings.push_back(*reading);
    }
    std::vector<Reading>& counting = steady.empty() ? readings : steady;
    std::ranges::sort(counting, {}, reading_ratio);
    const Reading& median = counting[counting.size() / 2];
    if (readings_taken > 1) {
      const char* which = steady.empty() ? " (none held one speed)"
                          : steady.size() < readings.size() ? " that held one speed"
                                                            : "";
      if (counting.size() == 1) {
        std::fprintf(stderr, "%d sheets: the one reading%s counts: %.2fx\n", sheet_count, which, reading_ratio(median));
      } else {
        std::fprintf(stderr, "%d sheets: the median of %zu readings%s counts: %.2fx\n", sheet_count, counting.size(),
                     which, reading_ratio(median));
      }
    }
    auto [dump_counted, dump_failure] = measure([&] { return json_dump_sheets(sheets); }, Counted::Yes);
    if (!dump_failure.empty()) {
      state.SkipWithError(("json-dump: " + dump_failure).c_str());
      return std::nullopt;
    }
    const Figures dumped = timed_with_heap(dump_figure(median), dump_counted);
    print_figures(sheet_count, "json-dump", dumped);
    const std::filesystem::path counted_output = output_folder.path() / "counted.json";
    const auto counted_bytes =
        one_process ? std::optional<std::string>(counted_compile(project_file, counted_output, sheet_count))
                    : in_fresh_process([&] { return counted_compile(project_file, counted_output, sheet_count); });
    const std::optional<CountedCompile> counted =
        counted_bytes ? from_bytes<CountedCompile>(*counted_bytes) : std::nullopt;
    if (!counted) {
      state.SkipWithError("compile: a fresh process for the counted compile could not be had");
      return std::nullopt;
    }
    if (!counted->failure.empty()) {
      state.SkipWithError(counted->failure.text);
      return std::nullopt;
    }
    const Figures compiled = timed_with_heap(median.compile, counted->figures);
    print_figures(sheet_count, "compile", compiled);
    std::fprintf(stderr,
                 "%d sheets: compile counting its allocations and stages %.1f ms, CPU %.1f ms (%.1f ms in the kernel)\n",
                 sheet_count, counted->figures.wall_s * 1000.0, counted->figures.cpu_s * 1000.0,
                 counted->figures.system_s * 1000.0);
    std::fputs(counted_bytes->c_str() + sizeof(CountedCompile), stderr);
    comparison = {compiled, dumped, median.peak_rss_kib, counted->admissions, counted->invariants,
                  counted->admission_entries};
  }
  return comparison;
}

// The figures of both, and the compile's CPU over json-dump's beside the goal.
void report_comparison(benchmark::State& state, int sheets, std::uint64_t input_bytes, const Comparison& comparison,
                       double goal = kGeneratedGoalRatio) {
  const double cpu_ratio = ratio(comparison.compile.cpu_s, comparison.json_dump.cpu_s);
  state.counters["sheets"] = sheets;
  state.counters["input_MiB"] = static_cast<double>(input_bytes) / norvex::bench::kMiB;
  report(state, "compile", comparison.compile);
  report(state, "json_dump", comparison.json_dump);
  state.counters["peak_rss_MiB"] = static_cast<double>(comparison.peak_rss_kib) / 1024.0;
  state.counters["cpu_ratio"] = cpu_ratio;
  char line[160];
  std::snprintf(line, sizeof line, "compile CPU / json-dump CPU = %.2fx (goal: at most %.0fx%s)", cpu_ratio,
                goal, cpu_ratio <= goal ? "" : ", missed");
  state.SetLabel(line);
  std::fprintf(stderr, "%d sheets: %s\n", sheets, line);
}

// The compile's CPU growth from the smaller project to the larger, from readings taken in pairs:
// a reading of the smaller in a fresh process, then one of the larger in another, kGrowthPairs
// times. The machine moves between speeds over minutes, and the two counted readings of the sizes
// are taken a minute or more apart, so their quotient can set one speed against the other; the two
// readings of a pair are taken seconds apart. A pair counts when both its readings held one speed
// and json-dump ran at one speed in both (its CPU per sheet within kSteadySpeedChange); the
// median of the pairs that count is the growth, and of the pairs' kernel time apart, which the
// first touch of fresh memory makes. What went wrong when a reading fails or no pair counts.
//
// Memory a process has just let go of is cheap for the next one to take, while memory the system
// has held free for a while costs the kernel much more to hand out again (a virtual machine may
// have handed it back to its host by then), so a compile that follows a larger one soon after
// pays less for its first touches than one that follows a smaller one. Each reading of a pair
// therefore waits kSettle first, so that each begins with memory as a compile run alone finds it.
// A few seconds are not enough for that: a machine that hands free memory back to its host does
// so in rounds, and three seconds after a larger compile much of what it let go of is still cheap
// to take, so the smaller reading that follows pays for a part of its memory while the larger one
// pays for all of its own. Touching 210 MiB after 412 MiB were let go cost the kernel 0.07-0.23 s
// three seconds later and 0.29-0.31 s ten seconds later; 412 MiB after 210 MiB cost 0.23-0.52 s and
// 0.44-0.60 s. After ten seconds both sizes pay in proportion to the memory they touch.
constexpr int kGrowthPairs = 7;
constexpr std::chrono::seconds kSettle{10};

struct PairedGrowth {
  double cpu = 0;
  double user = 0;
  int counted = 0;
};

std::expected<PairedGrowth, std::string> paired_growth(const GeneratedProject& smaller, int smaller_sheets,
                                          const GeneratedProject& larger, int larger_sheets) {
  const norvex::testing::ScopedTempDir output_folder;
  const auto reading_of = [&](const GeneratedProject& project, int pair) -> std::optional<Reading> {
    std::this_thread::sleep_for(kSettle);
    const std::filesystem::path output =
        output_folder.path() / fmt::format("pair-{}-{}.json", pair, project.sheets.size());
    auto bytes =
        in_fresh_process([&] { return as_bytes(take_reading(project.root / "Board.PrjPcb", project.sheets, output)); });
    if (!bytes) return std::nullopt;
    auto reading = from_bytes<Reading>(*bytes);
    if (!reading || !reading->failure.empty()) return std::nullopt;
    return reading;
  };
  std::vector<double> cpu;
  std::vector<double> user;
  for (int pair = 0; pair < kGrowthPairs; ++pair) {
    const std::optional<Reading> before = reading_of(smaller, pair);
    const std::optional<Reading> after = reading_of(larger, pair);
    if (!before || !after) return std::unexpected("a reading in a fresh process failed");
    const double dump_before = dump_figure(*before).cpu_s / smaller_sheets;
    const double dump_after = dump_figure(*after).cpu_s / larger_sheets;
    const bool steady = speed_change(*before) <= kSteadySpeedChange && speed_change(*after) <= kSteadySpeedChange &&
                        std::max(dump_before, dump_after) <= kSteadySpeedChange * std::min(dump_before, dump_after);
    const double growth = ratio(after->compile.cpu_s, before->compile.cpu_s);
    const double user_growth =
        ratio(after->compile.cpu_s - after->compile.system_s, before->compile.cpu_s - before->compile.system_s);
    std::fprintf(stderr,
                 "pair %d: compile CPU %.1f ms (%.1f ms in the kernel) -> %.1f ms (%.1f ms in the kernel), %.2fx; "
                 "json-dump %.3f -> %.3f ms a sheet%s\n",
                 pair + 1, before->compile.cpu_s * 1000.0, before->compile.system_s * 1000.0,
                 after->compile.cpu_s * 1000.0, after->compile.system_s * 1000.0, growth, dump_before * 1000.0,
                 dump_after * 1000.0, steady ? "" : " (the machine changed speed: does not count)");
    if (!steady) continue;
    cpu.push_back(growth);
    user.push_back(user_growth);
  }
  if (cpu.empty()) return std::unexpected("no pair held one speed");
  const auto median = [](std::vector<double> values) {
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  };
  return PairedGrowth{median(cpu), median(user), static_cast<int>(cpu.size())};
}

// Argument: sheets.
void BM_CompileAgainstJsonDump(benchmark::State& state) {
  static std::map<int, Comparison> measured;
  const int sheets = static_cast<int>(state.range(0));
  const GeneratedProject& project =
      norvex::bench::generated_project({.sheets = sheets, .parts = kPartsPerSheet, .channels = kChannels});
  const std::optional<Comparison> compared =
      compare(state, sheets, project.root / "Board.PrjPcb", project.sheets);
  if (!compared) return;
  const Comparison& comparison = *compared;
  measured[sheets] = comparison;
  report_comparison(state, sheets, project.bytes, comparison);
  // The growth from the smaller size, once both have run.
  const auto smaller = measured.find(sheets / 2);
  if (smaller == measured.end()) return;
  const Comparison& before = smaller->second;
  const auto growth = [&](const std::string& name, const Figures& now, const Figures& then) {
    state.counters[name + "_cpu_growth"] = ratio(now.cpu_s, then.cpu_s);
    state.counters[name + "_peak_heap_growth"] =
        ratio(static_cast<double>(now.peak_heap), static_cast<double>(then.peak_heap));
    state.counters[name + "_allocs_growth"] =
        ratio(static_cast<double>(now.allocations), static_cast<double>(then.allocations));
  };
  growth("compile", comparison.compile, before.compile);
  growth("json_dump", comparison.json_dump, before.json_dump);
  std::fprintf(stderr, "growth %d -> %d sheets: compile CPU %.2fx, peak heap %.2fx, allocations %.2fx; json-dump CPU "
                       "%.2fx, peak heap %.2fx, allocations %.2fx\n",
               sheets / 2, sheets, ratio(comparison.compile.cpu_s, before.compile.cpu_s),
               ratio(static_cast<double>(comparison.compile.peak_heap), static_cast<double>(before.compile.peak_heap)),
               ratio(static_cast<double>(comparison.compile.allocations), static_cast<double>(before.compile.allocations)),
               ratio(comparison.json_dump.cpu_s, before.json_dump.cpu_s),
               ratio(static_cast<double>(comparison.json_dump.peak_heap), static_cast<double>(before.json_dump.peak_heap)),
               ratio(static_cast<double>(comparison.json_dump.allocations),
                     static_cast<double>(before.json_dump.allocations)));
  // Under a tool that follows one process the pairs' fresh processes say nothing.
  if (std::getenv("NORVEX_BENCH_ONE_READING") != nullptr) return;
  const GeneratedProject& smaller_project =
      norvex::bench::generated_project({.sheets = sheets / 2, .parts = kPartsPerSheet, .channels = kChannels});
  const auto paired = paired_growth(smaller_project, sheets / 2, project, sheets);
  if (!paired) {
    std::fprintf(stderr, "growth %d -> %d sheets from pairs of readings: %s\n", sheets / 2, sheets,
                 paired.error().c_str());
    return;
  }
  state.counters["compile_cpu_growth_paired"] = paired->cpu;
  state.counters["compile_user_cpu_growth_paired"] = paired->user;
  std::fprintf(stderr,
               "growth %d -> %d sheets from pairs of readings: compile CPU %.2fx (goal: at most %.2fx%s), without the "
               "kernel's part %.2fx; the median of %d pairs that held one speed\n",
               sheets / 2, sheets, paired->cpu, kGrowthGoal, paired->cpu <= kGrowthGoal ? "" : ", missed", paired->user,
               paired->counted);
}
BENCHMARK(BM_CompileAgainstJsonDump)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);


// The same comparison on the real board project in testdata/real/ (its ten sheets, about
// 7.5 MB): real sheets carry many more bytes per connected object than the generated ones.
void BM_CompileAgainstJsonDumpRealProject(benchmark::State& state) {
  const std::filesystem::path folder = norvex::bench::real_project_folder();
  if (folder.empty()) {
    state.SkipWithError("the real board project is not in testdata/real/");
    return;
  }
  std::vector<std::filesystem::path> sheets;
  std::uint64_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Schematics")) {
    sheets.push_back(entry.path());
    bytes += entry.file_size();
  }
  std::ranges::sort(sheets);
  const auto compared = compare(state, static_cast<int>(sheets.size()), folder / "LimeSDR-Mini_2v4.PrjPcb", sheets);
  if (compared) report_comparison(state, static_cast<int>(sheets.size()), bytes, *compared, kRealGoalRatio);
}
BENCHMARK(BM_CompileAgainstJsonDumpRealProject)->Unit(benchmark::kMillisecond)->Iterations(1);

// A project that lists sheets of the real project again and again, each copy a file of its own:
// what one more listed sheet costs, which the generated sheets are too small to show.
struct ListedCopies {
  norvex::testing::ScopedTempDir dir;
  std::vector<std::filesystem::path> sheets;
  std::uint64_t bytes = 0;
};

// The project "Copies.PrjPcb" of `copies` rounds of the named sheets of the real project, the
// project's hierarchy mode given; each round's copies are named "Copy<k>" and, where a round holds
// more than one sheet, "_<sheet>". Made once for each set of arguments; none without the project.
const ListedCopies* listed_copies(const std::vector<std::string>& names, int copies, int hierarchy_mode) {
  static std::map<std::tuple<std::vector<std::string>, int, int>, ListedCopies> made;
  const auto key = std::tuple(names, copies, hierarchy_mode);
  if (const auto found = made.find(key); found != made.end()) return &found->second;
  const std::filesystem::path folder = norvex::bench::real_project_folder();
  if (folder.empty()) return nullptr;
  ListedCopies& listed = made[key];
  std::string project = fmt::format("[Design]\r\nHierarchyMode={}\r\n", hierarchy_mode);
  int document = 0;
  for (int k = 1; k <= copies; ++k) {
    for (const std::string& original : names) {
      const std::string name =
          names.size() == 1 ? fmt::format("Copy{}.SchDoc", k) : fmt::format("Copy{}_{}", k, original);
      project += fmt::format("[Document{}]\r\nDocumentPath={}\r\n", ++document, name);
      listed.sheets.push_back(listed.dir.path() / name);
      std::filesystem::copy_file(folder / "Schematics" / original, listed.sheets.back());
      listed.bytes += std::filesystem::file_size(listed.sheets.back());
    }
  }
  std::ofstream(listed.dir.path() / "Copies.PrjPcb", std::ios::binary) << project;
  return &listed;
}

// Argument: copies of the sheet.
void BM_CompileListedCopies(benchmark::State& state) {
  static std::map<int, Comparison> measured;
  const int copies = static_cast<int>(state.range(0));
  const ListedCopies* listed = listed_copies({"01_Block_Diagram.SchDoc"}, copies, 2);
  if (listed == nullptr) {
    state.SkipWithError("the real board project is not in testdata/real/");
    return;
  }
  const auto compared = compare(state, copies, listed->dir.path() / "Copies.PrjPcb", listed->sheets);
  if (!compared) return;
  measured[copies] = *compared;
  report_comparison(state, copies, listed->bytes, *compared);
  const auto smaller = measured.find(copies / 2);
  if (smaller == measured.end()) return;
  const double per_copy = static_cast<double>(compared->compile.peak_heap - smaller->second.compile.peak_heap) /
                          (copies - smaller->first) / norvex::bench::kMiB;
  state.counters["compile_peak_heap_MiB_per_copy"] = per_copy;
  std::fprintf(stderr, "%d -> %d copies: compile peak heap %.2f MiB per copy\n", smaller->first, copies, per_copy);
}
BENCHMARK(BM_CompileListedCopies)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

// The real project's ten sheets listed once, 4 and 16 times over: how the compile grows with a
// project of real sheets. Each size prints the compile's peak heap over the sheets' bytes (a
// process's peak resident size adds the program and the allocator's own room to it), and the two
// larger sizes their CPU growth from the size a quarter of theirs. The stage tables of two sizes
// show which stage grows faster than the sheets or holds the memory; the stages that read the
// admission entries are also set beside the growth of those entries.
void BM_CompileScaledRealProject(benchmark::State& state) {
  static std::map<int, Comparison> measured;
  const int copies = static_cast<int>(state.range(0));
  const std::filesystem::path folder = norvex::bench::real_project_folder();
  if (folder.empty()) {
    state.SkipWithError("the real board project is not in testdata/real/");
    return;
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "Schematics")) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  const ListedCopies* listed = listed_copies(names, copies, 3);
  if (listed == nullptr) return;
  const int sheets = static_cast<int>(listed->sheets.size());
  const auto compared = compare(state, sheets, listed->dir.path() / "Copies.PrjPcb", listed->sheets);
  if (!compared) return;
  measured[copies] = *compared;
  report_comparison(state, sheets, listed->bytes, *compared);
  const double peak_over_input = ratio(static_cast<double>(compared->compile.peak_heap), static_cast<double>(listed->bytes));
  state.counters["compile_peak_heap_over_input"] = peak_over_input;
  std::fprintf(stderr, "%d copies: compile peak heap %.2fx the sheets' %.1f MiB, peak resident %.2fx\n", copies,
               peak_over_input, static_cast<double>(listed->bytes) / norvex::bench::kMiB,
               ratio(static_cast<double>(compared->peak_rss_kib) * 1024.0, static_cast<double>(listed->bytes)));
  const auto smaller = measured.find(copies / 4);
  if (smaller == measured.end()) return;
  const double growth = ratio(compared->compile.cpu_s, smaller->second.compile.cpu_s);
  state.counters["compile_cpu_growth"] = growth;
  std::fprintf(stderr, "%d -> %d copies: compile CPU %.2fx (%.1f ms in the kernel -> %.1f ms), peak heap %.2fx\n",
               smaller->first, copies, growth, smaller->second.compile.system_s * 1000.0,
               compared->compile.system_s * 1000.0,
               ratio(static_cast<double>(compared->compile.peak_heap), static_cast<double>(smaller->second.compile.peak_heap)));
  // Every copy after the first repeats the first's components, unique ids and all, so none of its
  // components has a proof and each gives an admission entry: the entries grow with the copies
  // after the first, faster than the sheets, and the two stages that read them are set beside
  // the entries' growth as well as the sheets'.
  const double entries = ratio(static_cast<double>(compared->admission_entries),
                               static_cast<double>(smaller->second.admission_entries));
  state.counters["admission_entries"] = static_cast<double>(compared->admission_entries);
  const auto stage_growth = [&](const char* name, const StageFigures& small, const StageFigures& large) {
    const double cpu = ratio(large.cpu_s, small.cpu_s);
    const double allocations = ratio(static_cast<double>(large.allocations), static_cast<double>(small.allocations));
    state.counters[std::string(name) + "_cpu_growth_over_entries"] = ratio(cpu, entries);
    std::fprintf(stderr,
                 "%d -> %d copies: %s CPU %.2fx, allocations %.2fx, for %.2fx the admission entries (%llu -> %llu): "
                 "%.2f -> %.2f us and %.2f -> %.2f allocations an entry\n",
                 smaller->first, copies, name, cpu, allocations, entries,
                 static_cast<unsigned long long>(smaller->second.admission_entries),
                 static_cast<unsigned long long>(compared->admission_entries),
                 ratio(small.cpu_s * 1e6, static_cast<double>(smaller->second.admission_entries)),
                 ratio(large.cpu_s * 1e6, static_cast<double>(compared->admission_entries)),
                 ratio(static_cast<double>(small.allocations), static_cast<double>(smaller->second.admission_entries)),
                 ratio(static_cast<double>(large.allocations), static_cast<double>(compared->admission_entries)));
  };
  stage_growth("component_admissions", smaller->second.admissions, compared->admissions);
  stage_growth("compilation_invariants", smaller->second.invariants, compared->invariants);
}
BENCHMARK(BM_CompileScaledRealProject)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

// The shapes that stress one index each, at two sizes: a net of one pin per part (5,000 and
// 10,000 pins), a bus of 32,768 and 65,536 members, a sheet placed 500 and 1,000 times, and
// 50,000 and 100,000 free labels of one name. Each prints its stages, and the larger size its
// growth from the smaller: a stage that grows much faster than 2x is not linear in the shape.
enum ShapeKind : int { kPinNet = 0, kBus = 1, kPlacedSheet = 2, kSameNameLabels = 3 };

norvex::bench::Shape stress_shape(int kind, int size) {
  switch (kind) {
    case kPinNet: return {.sheets = 1, .parts = size, .one_power_net = true};
    case kBus: return {.sheets = 1, .parts = 1, .bus_members = size};
    case kPlacedSheet: return {.sheets = 2, .parts = 10, .channels = size};
    default: return {.sheets = 1, .parts = 1, .labels = size, .same_name_labels = true};
  }
}

// Arguments: the shape's kind, its size.
void BM_CompileShapes(benchmark::State& state) {
  static std::map<std::pair<int, int>, Comparison> measured;
  const int kind = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  const GeneratedProject& project = norvex::bench::generated_project(stress_shape(kind, size));
  const auto compared = compare(state, size, project.root / "Board.PrjPcb", project.sheets);
  if (!compared) return;
  measured[{kind, size}] = *compared;
  report_comparison(state, size, project.bytes, *compared);
  const auto smaller = measured.find({kind, size / 2});
  if (smaller == measured.end()) return;
  const Figures& then = smaller->second.compile;
  const Figures& now = compared->compile;
  state.counters["compile_cpu_growth"] = ratio(now.cpu_s, then.cpu_s);
  state.counters["compile_peak_heap_growth"] = ratio(static_cast<double>(now.peak_heap), static_cast<double>(then.peak_heap));
  state.counters["compile_allocs_growth"] =
      ratio(static_cast<double>(now.allocations), static_cast<double>(then.allocations));
  std::fprintf(stderr, "shape %d growth %d -> %d: compile CPU %.2fx, peak heap %.2fx, allocations %.2fx\n", kind,
               size / 2, size, ratio(now.cpu_s, then.cpu_s),
               ratio(static_cast<double>(now.peak_heap), static_cast<double>(then.peak_heap)),
               ratio(static_cast<double>(now.allocations), static_cast<double>(then.allocations)));
}
BENCHMARK(BM_CompileShapes)
    ->Args({kPinNet, 5000})
    ->Args({kPinNet, 10000})
    ->Args({kBus, 32768})
    ->Args({kBus, 65536})
    ->Args({kPlacedSheet, 500})
    ->Args({kPlacedSheet, 1000})
    ->Args({kSameNameLabels, 50000})
    ->Args({kSameNameLabels, 100000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
