#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "core/testing_frames.hpp"
#include "pcb/extraction/extraction_test_support.hpp"
#include "pcb/extraction/footprint_extraction.hpp"
#include "pcb/board/pcbdoc.hpp"

namespace {

using namespace norvex::pcb;
using namespace norvex::pcb::extraction::testing;

struct SyntheticBoard {
  std::shared_ptr<const OleInventory> inventory;
  std::uint64_t primitives = 0;
};

// A board of `components` placed components, five to a footprint family, each owning about a
// hundred primitives: 20 Pads (the first two with custom copper shapes drawn by Regions and
// recorded among the board's custom shapes, so that each is looked up under its centre), 60
// Tracks, 10 Arcs, 2 Vias, 3 Texts (one of them its designator), 2 Fills, one body and, on
// every second component, a plain Region. Components sit on both sides, turned by 0 to 270
// degrees, in rows of 50, so that a column's shapes share their x range.
SyntheticBoard synthetic_board(std::int64_t components) {
  BoardBuilder b;
  std::uint64_t primitives = 0;
  std::uint32_t board_pads = 0;
  const auto add = [&](std::string_view section, const std::string& record, std::uint16_t owner) {
    b.primitive(section, record, owner);
    ++primitives;
  };
  for (std::int64_t i = 0; i < components; ++i) {
    const std::int32_t ox = static_cast<std::int32_t>(i % 50) * 2000 * kMil;
    const std::int32_t oy = static_cast<std::int32_t>(i / 50) * 2000 * kMil;
    const auto c = b.component("PATTERN=FP" + std::to_string(i / 5) + "|SOURCEFOOTPRINTLIBRARY=Lib|X=" +
                               std::to_string(ox / kMil) + "mil|Y=" + std::to_string(oy / kMil) +
                               "mil|ROTATION=" + std::to_string(i % 4 * 90) + "|LAYER=" +
                               (i % 3 == 0 ? "BOTTOM" : "TOP") + "|HEIGHT=50mil");
    for (std::int32_t p = 0; p < 20; ++p) {
      const std::int32_t x = ox + (p % 10) * 100 * kMil;
      const std::int32_t y = oy + (p / 10) * 300 * kMil;
      add("Pads6", pad_record(std::to_string(p + 1), x, y), c);
      ++board_pads;
      if (p < 2) {
        add("Regions6", custom_shape_record(board_pads, x, y, 20 * kMil), c);
        std::string text = "|PRIMITIVEINDEX=" + std::to_string(board_pads - 1);
        text.push_back('\0');
        b.append("CustomShapes", norvex::testing::framed(text));
      }
    }
    for (std::int32_t t = 0; t < 60; ++t) {
      add("Tracks6", track_record(ox + t * kMil, oy, ox + t * kMil, oy + 500 * kMil), c);
    }
    for (std::int32_t a = 0; a < 10; ++a) add("Arcs6", arc_record(ox + a * 10 * kMil, oy, 0, 90 + a), c);
    for (std::int32_t v = 0; v < 2; ++v) add("Vias6", via_record(ox + v * 50 * kMil, oy + 600 * kMil), c);
    add("Texts6", text_record("U" + std::to_string(i), ox, oy, true), c);
    for (std::int32_t t = 0; t < 2; ++t) add("Texts6", text_record("pin " + std::to_string(t), ox, oy + t * kMil), c);
    for (std::int32_t f = 0; f < 2; ++f) add("Fills6", fill_record(ox, oy + f * 20 * kMil, ox + 10 * kMil, oy + f * 20 * kMil + 10 * kMil), c);
    add("ComponentBodies6", body_record("B", ox, oy), c);
    if (i % 2 == 0) add("Regions6", plain_region_record(ox, oy), c);
  }
  return {b.inventory(), primitives};
}

void BM_BoardFootprintExtraction(benchmark::State& state) {
  const SyntheticBoard board = synthetic_board(state.range(0));
  std::uint64_t allocations = 0;
  std::uint64_t peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto document = parse_pcbdoc(board.inventory);
    if (!document) {
      state.SkipWithError(document.error().message().c_str());
      break;
    }
    auto library = extraction::extract_footprint_library(*document);
    if (!library) {
      state.SkipWithError(library.error().message().c_str());
      break;
    }
    benchmark::DoNotOptimize(library);
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["components"] = static_cast<double>(state.range(0));
  state.counters["primitives"] = static_cast<double>(board.primitives);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
  state.counters["primitives_per_second"] =
      benchmark::Counter(static_cast<double>(board.primitives), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BoardFootprintExtraction)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
