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

// A library of `count` footprints of four Pads and an outline Track each, named by the prefix
// and their number.
std::string synthetic_library(std::int64_t count, std::string_view prefix = "FP") {
  const LayerReference top = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::Top));
  const LayerReference overlay = *encode_legacy_layer(PcbLayer::of(PcbLayerKind::TopOverlay));
  PcbLibBuilder builder;
  for (std::int64_t i = 0; i < count; ++i) {
    SourceFreeFootprint footprint;
    footprint.name = std::string(prefix) + std::to_string(i);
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

// Reading a library whose catalog names no storage directly (second argument 1): every footprint
// is stored under a name with U+2010 HYPHEN where the catalog holds "-", so each entry is matched
// through the Windows-1252 forms of the spare storages. With 0 the storages are named as the
// catalog names them, for comparison.
void BM_PcbLibReadUnicodeStorages(benchmark::State& state) {
  const std::string bytes = synthetic_library(state.range(0), "FP-");
  auto file = open_pcblib_bytes(bytes, "Lib.PcbLib");
  StreamTable table;
  for (const InventoryStream& stream : file->inventory->streams) {
    std::string path = stream.path;
    if (state.range(1) != 0 && path.starts_with("FP-")) path = "FP\u2010" + path.substr(3);
    table.push_back({std::move(path), std::string(stream.view())});
  }
  auto renamed = serialize_stream_table(*file->inventory, table, "bench");
  auto source = open_pcblib_bytes(std::move(*renamed), "Renamed.PcbLib");
  std::size_t found = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto library = parse_pcblib(source->inventory);
    found = 0;
    for (const PcbLibFootprint& footprint : library->catalog) found += footprint.storage ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.counters["footprints"] = static_cast<double>(state.range(0));
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_PcbLibReadUnicodeStorages)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
