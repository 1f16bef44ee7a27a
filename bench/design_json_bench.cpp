/*
 * Times how fast synthetic graph rows are written as JSON and how much heap reading such text back
 * takes. The write side sends the same rows through a limited buffer, a byte counter, and a
 * measured write, and checks each length against a reference text made beforehand. The read side
 * first builds a text, frees what it was built from, and then parses it inside an allocation
 * scope. Write times are set by hand, so the preparation and the comparison copy stay out of them.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/internal/json_input/graph_row_readers.hpp"
#include "design/json_documents.hpp"
#include "design/internal/json_output/graph_rows.hpp"

namespace {

using namespace norvex::design::internal::json_output;
using norvex::bench::AllocationScope;
namespace core = norvex::core;

// Terminal occurrence rows, the largest collection of a compiled schematic graph, of about
// `megabytes` of text.
std::vector<GraphTerminalOccurrence> terminal_rows(std::size_t megabytes) {
  std::vector<GraphTerminalOccurrence> rows;
  // Reckons about 400 bytes of text per row, so 25 MB gives 62,500 rows and 100 MB gives 250,000.
  // A change to the fields below shifts the real size, which the counters report from the text
  // itself.
  const std::size_t count = megabytes * 1'000'000 / 400;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    GraphTerminalOccurrence row;
    // Zero-padded to twelve digits so that all ids are equally long; row 42 ends in
    // "000000000042". The min guards the unsigned subtraction against wrapping.
    row.id = "019fd985-0000-7000-8000-" + std::string(12 - std::min<std::size_t>(12, n.size()), '0') + n;
    row.page_occurrence_ref = "019fd985-0000-7000-8000-000000000001";
    row.local_net_occurrence_ref = "net-" + n;
    // Only odd rows get a component, so both the present and the absent form of the optional field
    // are exercised.
    if (i % 2) row.component_occurrence_ref = "component-" + n;
    row.design_net_ref = "GND";
    row.role = "pin";
    // The quotes have to be escaped in JSON, which keeps the writer from passing every string
    // through as a plain copy.
    row.name = "VCC_\"IO\"";
    row.pin_designator = std::to_string(i % 64);
    row.resolution_diagnostics = {};
    // One text, one integer and one boolean, so each row also covers values of differing types.
    row.source_identity = GraphSourceIdentity::from_entries(
        {{"document", std::string("Sheet1.SchDoc")}, {"ordinal", static_cast<std::int64_t>(i)}, {"pin", true}});
    rows.push_back(std::move(row));
  }
  return rows;
}

// Stops at the first step that fails. The callers here ignore the result, because a text cut short
// shows up as a wrong length in time_product.
template <class Sink>
bool write_rows(Sink& sink, const std::vector<GraphTerminalOccurrence>& rows) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.list("terminal_occurrences", rows) && o.close();
}

// Reports the write's speed and its ratio to a plain copy of the same bytes made in the same run.
void report(benchmark::State& state, double write_seconds, double copy_seconds, std::size_t bytes) {
  const double megabytes = static_cast<double>(bytes) / 1e6;
  state.counters["text_MB"] = megabytes;
  state.counters["write_MBps"] = megabytes / write_seconds;
  state.counters["copy_MBps"] = megabytes / copy_seconds;
  // Above 1 means slower than the copy: 50 ms of writing against 10 ms of copying gives 5.
  state.counters["ratio_to_copy"] = write_seconds / copy_seconds;
}

double copy_seconds(const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  std::string copy;
  // Allocation and zero-filling fall inside the timed span, so the baseline is a copy into fresh
  // memory. DoNotOptimize below keeps the compiler from removing a copy that nobody reads.
  copy.resize(text.size());
  std::memcpy(copy.data(), text.data(), text.size());
  benchmark::DoNotOptimize(copy.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a callable that writes the rows and returns the number of bytes. Rows and reference are
// made once, before the loop; the copy for the ratio is timed anew in each iteration, after the
// write's own time has been set.
template <class Write>
void time_product(benchmark::State& state, Write&& write) {
  const auto rows = terminal_rows(static_cast<std::size_t>(state.range(0)));
  auto reference = JsonByteVec::growable();
  write_rows(reference, rows);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::size_t written = write(rows);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (written != reference.bytes().size()) state.SkipWithError("written length differs");
    report(state, seconds, copy_seconds(reference.bytes()), reference.bytes().size());
  }
}

void BM_ProductIntoLimitedBuffer(benchmark::State& state) {
  time_product(state, [](const std::vector<GraphTerminalOccurrence>& rows) {
    // The limit of 4 GiB is far above the 100 MB of the largest run, so it is checked but never
    // reached. The buffer is local, so freeing it is part of the measured time.
    LimitedJsonBuffer buffer(std::uint64_t{1} << 32);
    write_rows(buffer, rows);
    return buffer.bytes().size();
  });
}
BENCHMARK(BM_ProductIntoLimitedBuffer)->Arg(25)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProductCounted(benchmark::State& state) {
  time_product(state, [](const std::vector<GraphTerminalOccurrence>& rows) {
    CompiledGraphByteCounter counter(std::uint64_t{1} << 32);
    write_rows(counter, rows);
    return static_cast<std::size_t>(counter.count());
  });
}
BENCHMARK(BM_ProductCounted)->Arg(25)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProductMeasuredThenWritten(benchmark::State& state) {
  time_product(state, [](const std::vector<GraphTerminalOccurrence>& rows) {
    DesignB0ByteCounter counter(std::uint64_t{1} << 32);
    // The lambda is generic so that the same rows can be written to sinks of different types. A
    // failed write gives length 0, which never equals the reference and so marks the run as
    // skipped.
    auto text = write_measured(counter, [&](auto& sink) { return write_rows(sink, rows); });
    return text ? text->size() : 0;
  });
}
BENCHMARK(BM_ProductMeasuredThenWritten)->Arg(25)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading: the peak of the heap while a text is read, against the text's size.
template <class T>
void time_read(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    std::uint64_t peak = 0;
    {
      // The text exists before the scope opens, so the peak is what reading adds to it. It is read
      // while the parsed value is still alive, and therefore includes that value.
      AllocationScope scope;
      core::JsonTextReader reader(text);
      auto value = core::json_read::read_json<T>(reader);
      if (!value) state.SkipWithError(value.error().text().c_str());
      benchmark::DoNotOptimize(value);
      peak = scope.peak_bytes();
    }
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_to_text"] = static_cast<double>(peak) / static_cast<double>(text.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_GraphA0Read(benchmark::State& state) {
  std::string text;
  {
    // The inner block frees the rows and the buffer before the read starts, leaving only the text.
    auto buffer = JsonByteVec::growable();
    const auto rows = terminal_rows(static_cast<std::size_t>(state.range(0)));
    write_array(buffer, rows, [](auto& s, const GraphTerminalOccurrence& r) { return write_json(s, r); });
    text = buffer.take();
  }
  time_read<std::vector<GraphTerminalOccurrence>>(state, text);
}
BENCHMARK(BM_GraphA0Read)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

// A compiled view of one definition whose design source holds about `megabytes` of authored
// fields, source bindings and net naming: the whole source is held on a tape while it is read.
std::string compiled_view_text(std::size_t megabytes) {
  DesignSource source;
  source.project_path = "Board.PrjPcb";
  source.compile_context = UnavailableCompileContext{"none"};
  // About 900 bytes per step, so 25 MB gives 27,777 steps. Each adds a field, a binding and a net
  // naming that share one key: step 7 links "UID7", "NET7", "N7" and "ALIAS7".
  const std::size_t count = megabytes * 1'000'000 / 900;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    SchematicSourceKey key{"Sheet1.SchDoc", PersistedUidLocator{std::nullopt, SchematicObjectKind::NetLabel, "UID" + n}};
    source.schematic_graph.fields.push_back({key, SourceFieldName::Text, "NET" + n, {{"page-1", "doc-1", "N" + n, "NET" + n, false}}});
    source.schematic_graph.source_bindings.push_back({key, "page-1", "doc-1", {LocalNetTarget{"N" + n}}, {}});
    source.net_naming.push_back({"N" + n, false, {"ALIAS" + n}, "NET" + n, std::nullopt,
                                 KnownNamingOrigin{NamingOriginKind::Authored, LocalWinningField{key, SourceFieldName::Text}}});
  }
  CompiledDefinition definition;
  definition.id = "D";
  definition.source = std::move(source);
  auto buffer = JsonByteVec::growable();
  // Wrapped in an array of one, because the benchmark reads a vector of definitions back.
  write_array(buffer, std::vector<CompiledDefinition>{definition},
              [](auto& s, const CompiledDefinition& d) { return write_json(s, d); });
  return buffer.take();
}

void BM_CompiledViewRead(benchmark::State& state) {
  const std::string text = compiled_view_text(static_cast<std::size_t>(state.range(0)));
  time_read<std::vector<CompiledDefinition>>(state, text);
  // What of the peak is the held source, and what the model read from it.
  core::JsonTextReader reader(text);
  // Done after the timed loop, on a new reader, so that it affects neither the speed nor the peak.
  core::JsonTape tape;
  tape.read(reader);
  state.counters["tape_to_text"] = static_cast<double>(tape.memory_bytes()) / static_cast<double>(text.size());
  std::uint64_t model = 0;
  {
    AllocationScope scope;
    core::JsonTextReader again(text);
    auto value = core::json_read::read_json<std::vector<CompiledDefinition>>(again);
    // Read before the value goes out of scope; afterwards its memory would no longer count as
    // live.
    model = scope.live_bytes();
  }
  state.counters["model_to_text"] = static_cast<double>(model) / static_cast<double>(text.size());
}
BENCHMARK(BM_CompiledViewRead)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
