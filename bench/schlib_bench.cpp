/*
 * Measures opening, rewriting and splitting a symbol library at 1,000 and 10,000 symbols. Each
 * benchmark first builds its input in memory through the library writer, outside the timed loop,
 * so a run depends on no sample file. Opening times the parse from raw bytes, while rewriting and
 * splitting parse once beforehand and time only their own step. All three finish by reporting the
 * same counters, in which the file size is that of the generated input.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/compound_file_reader.hpp"
#include "peak_memory.hpp"
#include "sch/pins/pin_symbol_test_support.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/split.hpp"
#include "sch/schlib/symbol_reader.hpp"
#include "sch/schlib/writer.hpp"

namespace {

namespace schlib = norvex::sch::schlib;

// Ten compact pins per symbol beside the Component root, their values spread over all ten
// pin side streams; 10k symbols make 100k pins.
constexpr int kRecordsPerSymbol = 10;

norvex::sch::SchRecord record_from(std::initializer_list<std::pair<std::string, std::string>> pairs) {
  norvex::sch::RawFields fields;
  for (const auto& [key, value] : pairs) fields.set(key, value);
  return *norvex::sch::parse_schematic_record(std::move(fields));
}

// A library file of `symbols` symbols, written by our own writer.
std::string make_library_bytes(int symbols) {
  auto library = *schlib::default_schlib_header();
  for (int s = 0; s < symbols; ++s) {
    schlib::SchLibSymbol symbol;
    symbol.storage_name = "SYM" + std::to_string(s);
    symbol.storage_name_as_read = symbol.storage_name;
    symbol.library_reference = symbol.storage_name;
    symbol.part_count = 1;
    // The Component root goes in first, at index 0, which is the index the pins below give as
    // their owner. A symbol thus holds eleven records: the root and ten pins.
    std::vector<norvex::sch::SchRecord> records{record_from({{"RECORD", "1"}, {"LibReference", symbol.storage_name}})};
    for (int r = 0; r < kRecordsPerSymbol; ++r) {
      norvex::sch::Pin pin = norvex::sch::testing::side_stream_pin(static_cast<std::size_t>(r));
      pin.common.owner_index = 0;
      records.push_back(norvex::sch::SchRecord::make<norvex::sch::SchRecordVariant::Pin>(std::move(pin)));
    }
    // The list must be taken before the next loop, which moves every record out of the vector.
    symbol.owner_indices = schlib::owner_index_list(records);
    for (auto& record : records) (void)symbol.records.attach(std::move(record));
    symbol.records.set_changed(true);
    library.symbols.push_back(std::move(symbol));
  }
  library.symbols_changed = true;
  return *schlib::build_schlib(library);
}

void report(benchmark::State& state, std::size_t bytes) {
  state.counters["symbols"] = static_cast<double>(state.range(0));
  // Roots are left out of this count: 10,000 symbols report 100,000 pins, though they hold 110,000
  // records.
  state.counters["pins"] = static_cast<double>(state.range(0) * kRecordsPerSymbol);
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["peak_rss_kib"] = static_cast<double>(peak_rss_kib());
}

void BM_SchLibOpen(benchmark::State& state) {
  const std::string bytes = make_library_bytes(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Container parsing stays inside the loop, so the time covers both it and the reading of the
    // symbols.
    auto file = norvex::core::parse_compound_file(bytes);
    auto library = schlib::read_schlib(*file);
    benchmark::DoNotOptimize(library);
  }
  report(state, bytes.size());
}

void BM_SchLibRewriteUnchanged(benchmark::State& state) {
  const std::string bytes = make_library_bytes(static_cast<int>(state.range(0)));
  auto library = *schlib::read_schlib(*norvex::core::parse_compound_file(bytes));
  for (auto _ : state) {
    auto written = schlib::build_schlib(library);
    benchmark::DoNotOptimize(written);
  }
  report(state, bytes.size());
}

void BM_SchLibSplit(benchmark::State& state) {
  const std::string bytes = make_library_bytes(static_cast<int>(state.range(0)));
  auto library = *schlib::read_schlib(*norvex::core::parse_compound_file(bytes));
  // The folder name is fixed, so both sizes use the same path, and so would two processes running
  // at once.
  const auto folder = std::filesystem::temp_directory_path() / "norvex-schlib-split-bench";
  for (auto _ : state) {
    auto rows = schlib::split_schlib_default(library, folder);
    benchmark::DoNotOptimize(rows);
  }
  // Removed after the loop, so the deletion is not timed and the next size does not find this
  // one's output.
  std::filesystem::remove_all(folder);
  report(state, bytes.size());
}

// Peak memory is that of the whole process: run one benchmark and size per process to read it,
// for example --benchmark_filter='BM_SchLibOpen/10000'.
BENCHMARK(BM_SchLibOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SchLibRewriteUnchanged)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// Fixed at one iteration, so the timed split does not run again over a folder it has already
// filled.
BENCHMARK(BM_SchLibSplit)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
