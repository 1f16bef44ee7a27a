/*
 * Measures a full round trip of the pin side streams of one symbol: read them, fold them into the
 * pins and write them back. The library is built once per benchmark and stays constant, and each
 * iteration works on its own copies of the pins and streams. The two benchmarks share one routine
 * and differ in whether some pins are edited between the read and the write.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "sch/pins/pin_side_streams.hpp"
#include "sch/pins/pin_symbol_test_support.hpp"

namespace {

using namespace norvex::sch;

constexpr std::string_view kStorage = "Symbol";

struct Library {
  FontTable fonts = *make_font_table({});
  std::vector<Pin> data_pins;  // as the symbol's Data stream gives them
  LibraryStreamMap streams;
};

// A symbol of `count` pins that uses all ten side streams.
Library make_library(std::size_t count) {
  Library library;
  std::vector<Pin> authored;
  authored.reserve(count);
  for (std::size_t k = 0; k < count; ++k) authored.push_back(norvex::sch::testing::side_stream_pin(k));
  (void)write_symbol_pin_streams(library.fonts, library.streams, kStorage, authored, PinSideStreams{});
  // Passing each pin through its binary form leaves the values that form carries, so the rest has
  // to come from the side streams when they are read.
  for (const Pin& pin : authored) library.data_pins.push_back(*decode_binary_pin(*encode_binary_pin(pin)));
  return library;
}

// Reads the ten streams, folds them into the pins and writes them back, optionally after an
// edit that touches every stream.
void run(benchmark::State& state, bool edit) {
  const Library library = make_library(static_cast<std::size_t>(state.range(0)));
  std::size_t bytes = 0;
  for (const auto& [path, stream] : library.streams.entries()) bytes += stream.size();
  for (auto _ : state) {
    // A fresh copy keeps edits from piling up: the description gains one exclamation mark per
    // iteration, not one more each time. The copying is timed.
    std::vector<Pin> pins = library.data_pins;
    SideStreamTally tally;
    auto kept = read_pin_side_streams(pins, {kStorage, &library.streams}, library.fonts, tally);
    if (!kept) state.SkipWithError("read failed");
    if (edit) {
      // Every tenth pin is edited, which is 1,000 of 10,000.
      for (std::size_t k = 0; k < pins.size(); k += 10) {
        pins[k].location.value.x.fraction = 777;
        pins[k].edit_extras().description.value += "!";
        pins[k].edit_extras().swap_id_pair.value = "edited";
        pins[k].edit_extras().name_placement.position_mode = 1;
        pins[k].edit_extras().designator_placement.vertical_margin = 3;
        pins[k].edit_extras().symbol_line_width.value = 1;
        pins[k].edit_extras().package_length.value += 1;
        pins[k].edit_extras().propagation_delay.value = 2e-9;
        pins[k].edit_extras().defined_functions.value.push_back("EDIT");
        pins[k].name.value += "\xC3\xA9";
      }
    }
    LibraryStreamMap out = library.streams;
    // What the read returned is handed back to the write along with the pins, so the read must
    // come first.
    auto written = write_symbol_pin_streams(library.fonts, out, kStorage, pins, *kept);
    if (!written) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(out);
  }
  // The stream bytes count once per iteration, although they are both read and written.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void BM_PinSideStreamsUnchanged(benchmark::State& state) { run(state, false); }
void BM_PinSideStreamsEdited(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_PinSideStreamsUnchanged)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinSideStreamsEdited)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
