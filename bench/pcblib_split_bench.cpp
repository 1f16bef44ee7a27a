#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "allocation_tracking.hpp"
#include "pcb/pcblib/footprint_extraction.hpp"
#include "pcb/pcblib/pcb_files.hpp"
#include "pcb/pcblib/pcblib_builder.hpp"
#include "pcb/pcblib/pcblib_reader.hpp"
#include "pcb/pcblib/publication.hpp"

namespace {

namespace fs = std::filesystem;
using namespace norvex::pcb;
using namespace norvex::pcb::pcblib;

// A library of `count` footprints of four Pads and an outline Track each.
std::string synthetic_library(std::int64_t count) {
  const LayerReference top = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Top));
  const LayerReference overlay = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::TopOverlay));
  PcbLibBuilder builder;
  for (std::int64_t i = 0; i < count; ++i) {
    SourceFreeFootprint footprint;
    footprint.name = "FP" + std::to_string(i);
    for (int p = 0; p < 4; ++p) {
      primitives::SourceFreePad pad;
      pad.designator = std::to_string(p + 1);
      pad.layer = top;
      pad.x = p * 254000;
      pad.top_width = pad.top_height = 600000;
      footprint.primitives.push_back(SourceFreePrimitive{{}, "PADIDENT", pad});
    }
    SourceFreeTrack outline;
    outline.layer = overlay;
    outline.end_x = 1000000;
    outline.width = 10000;
    footprint.primitives.push_back(SourceFreePrimitive{{}, {}, outline});
    (void)builder.add_footprint(std::move(footprint));
  }
  auto bytes = builder.build();
  return bytes ? *bytes : std::string();
}

// Opens and parses a library file and writes one library per footprint, as split does.
void BM_PcbLibSplit(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("norvex-pcblib-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path input = folder / "Lib.PcbLib";
  std::ofstream(input, std::ios::binary) << synthetic_library(state.range(0));
  std::uint64_t peak = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto file = open_pcblib_file(input);
    if (!file) {
      state.SkipWithError(file.error().message().c_str());
      break;
    }
    auto library = parse_pcblib(file->inventory);
    for (std::size_t i = 0; library && i < library->catalog.size(); ++i) {
      auto single = extract_pcblib_footprint(*library, i);
      auto parsed = single ? parse_pcblib(single->inventory) : PcbResult<PcbLibrary>(std::unexpected(single.error()));
      auto written = parsed ? write_pcblib_file(*parsed, folder / (library->catalog[i].name + ".PcbLib"))
                            : PcbStatus(std::unexpected(parsed.error()));
      if (!written) {
        state.SkipWithError(written.error().message().c_str());
        break;
      }
    }
    peak = scope.peak_bytes();
  }
  fs::remove_all(folder);
  state.counters["footprints"] = static_cast<double>(state.range(0));
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["footprints_per_second"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PcbLibSplit)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
