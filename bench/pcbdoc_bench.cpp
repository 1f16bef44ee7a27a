/*
 * Times three operations on inputs built in memory: parsing a whole synthetic board, decoding a
 * large property record, and encoding such a record again after one value has changed. Each
 * benchmark prepares its input before its loop, so setup stays out of the measured time. The parse
 * and the encode open an allocation scope in every iteration and publish the figures of the last
 * one. All three report a rate per primitive or field, so runs at different sizes can be compared
 * directly.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "allocation_tracking.hpp"
#include "core/bytes.hpp"
#include "core/testing_frames.hpp"
#include "pcb/board/pcbdoc.hpp"
#include "pcb/records/text_codec.hpp"

namespace {

using namespace norvex::pcb;

using norvex::testing::framed;

std::string count_header(std::uint32_t count) {
  std::string out;
  norvex::core::append_le(out, count);
  return out;
}

// A board of `primitives` primitives spread over four sections (every fifth a Pad of six
// subrecords) and a Board6 record of about 5000 layer-stack keys.
std::shared_ptr<const OleInventory> synthetic_board(std::uint32_t primitives) {
  auto inventory = std::make_shared<OleInventory>();
  const std::string track = "\x04" + framed(std::string(49, 't'));
  const std::string arc = "\x01" + framed(std::string(60, 'a'));
  const std::string via = "\x03" + framed(std::string(200, 'v'));
  std::string pad = "\x02";
  // The fifth subrecord carries 600 bytes and the other five 20 each, so a pad has 700 bytes of
  // payload before framing.
  for (int i = 0; i < 6; ++i) pad += framed(std::string(i == 4 ? 600 : 20, 'p'));
  struct Part {
    const char* name;
    const std::string* record;
    std::uint32_t share;  // of every five primitives
  };
  for (const Part& part : {Part{"Tracks6", &track, 2}, Part{"Arcs6", &arc, 1}, Part{"Pads6", &pad, 1},
                           Part{"Vias6", &via, 1}}) {
    // The division comes first, so 250000 gives 100000 tracks and 50000 of each other kind. An
    // argument that is not a multiple of five loses its remainder here, while the counters still
    // report the full argument.
    const std::uint32_t count = primitives / 5 * part.share;
    std::string data;
    data.reserve(part.record->size() * count);
    for (std::uint32_t i = 0; i < count; ++i) data += *part.record;
    inventory->add_stream(std::string(part.name) + "/Header", count_header(count));
    inventory->add_stream(std::string(part.name) + "/Data", std::move(data));
  }
  std::string board = "|FILENAME=board|KIND=Mivron_Advanced_PCB";
  for (int layer = 0; layer < 500; ++layer) {
    const std::string prefix = "|V9_STACK_LAYER" + std::to_string(layer) + "_";
    for (const char* field : {"ID=", "NAME=Layer ", "LAYERID=", "USEDBYPRIMS=TRUE", "COPTHICK=1.4mil",
                              "DIELTYPE=1", "DIELHEIGHT=2.8mil", "TYPEID=31e48829-e750-4c28-95e0-1a8313f0158e",
                              "MECHENABLED=FALSE", "COMPONENTPLACEMENT=0"}) {
      board += prefix + field;
      // The comparison goes through string_view because comparing the char pointers would not
      // compare the text. Layer 3 gets ID=3, NAME=Layer 3 and, from the next line,
      // LAYERID=16777220.
      if (std::string_view(field) == "ID=" || std::string_view(field) == "NAME=Layer ") board += std::to_string(layer);
      if (std::string_view(field) == "LAYERID=") board += std::to_string(16777217 + layer);
    }
  }
  // The terminator is appended before framing, so it is part of the framed record.
  board += '\0';
  inventory->add_stream("Board6/Header", count_header(1));
  inventory->add_stream("Board6/Data", framed(board));
  return inventory;
}

void BM_PcbDocParse(benchmark::State& state) {
  const auto inventory = synthetic_board(static_cast<std::uint32_t>(state.range(0)));
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto document = parse_pcbdoc(inventory);
    if (!document) state.SkipWithError(document.error().message().c_str());
    benchmark::DoNotOptimize(document);
    // Read while the document is still alive and before the scope ends with the iteration.
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["primitives"] = static_cast<double>(state.range(0));
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["primitives_per_second"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PcbDocParse)->Arg(250000)->Arg(500000)->Unit(benchmark::kMillisecond);

// A property record of `fields` fields, every tenth with text the code page cannot hold.
std::string property_record_text(std::int64_t fields) {
  PropertyPairs pairs;
  for (std::int64_t i = 0; i < fields; ++i) {
    // Field 20 gets the two wide characters followed by 20, while field 21 gets plain 147.
    pairs.emplace_back("KEY" + std::to_string(i), i % 10 == 0 ? "\u4E2D\u6587" + std::to_string(i) : std::to_string(i * 7));
  }
  return encode_property_text(pairs, std::nullopt, true);
}

void BM_PropertyRecordDecode(benchmark::State& state) {
  const std::string text = property_record_text(state.range(0));
  // The decoded pairs are a temporary, so freeing them is timed along with the decoding.
  for (auto _ : state) benchmark::DoNotOptimize(decode_property_text(text));
  state.counters["fields_per_second"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PropertyRecordDecode)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Writes a decoded record back against its stored text with one value changed.
void BM_PropertyRecordEncodeOneChange(benchmark::State& state) {
  const std::string text = property_record_text(state.range(0));
  PropertyPairs pairs = decode_property_text(text);
  // The index comes from the decoded pairs and needs at least one of them. The edit happens once,
  // before the loop, so every iteration encodes the same single change.
  pairs[pairs.size() / 2].second = "changed";
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    benchmark::DoNotOptimize(encode_property_text(pairs, text, true));
    allocations = scope.allocations();
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["fields_per_second"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PropertyRecordEncodeOneChange)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
