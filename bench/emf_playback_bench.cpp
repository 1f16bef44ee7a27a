// The metafile player: dual metafiles of 10,000 and 100,000 shapes (half solid fills of 8 × 8
// pixels, half one-pixel lines of 16) played through both passes onto a 1024 × 1024 and a
// 4096 × 4096 raster, against writing the same pixel areas into a plain buffer. Time per shape
// and heap should grow in step with the shapes plus the raster.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "schematic/painters/source_image_native/emf_playback.hpp"
#include "schematic/painters/source_image_native/emf_test_support.hpp"

namespace {

namespace nsch = norvex::schematic;
namespace emf = norvex::schematic::testing;

constexpr std::int32_t kFillSide = 8;
// The longest extent of either kind of shape, which is why shape_spot uses it as the margin on
// both axes.
constexpr std::int32_t kLineLength = 16;

// Where shape i sits, in raster pixels, spread over the raster.
struct ShapeSpot {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
// Scatters shapes by fixed multipliers and a remainder, so both benchmarks get the same places on
// every run. With side 1024 the span is 1007 and shape 1 lands at (870, 1). The largest coordinate
// is 1006, so a line ends by 1022, inside the raster. The side must be above 17, or the span is no
// longer positive.
ShapeSpot shape_spot(std::size_t i, std::int32_t side) {
  const auto span = static_cast<std::uint64_t>(side - kLineLength - 1);
  return {static_cast<std::int32_t>((i * 7919) % span), static_cast<std::int32_t>((i * 104729 + i / 3) % span)};
}

// Two logical units a raster pixel: a frame of 2 × (side − 1) hundredths of a millimetre on a
// device of one pixel per hundredth.
std::string shapes_metafile(std::size_t shapes, std::int32_t side) {
  std::vector<std::string> records = emf::emf_plus_prologue();
  // Room for the four brush and pen records plus two per shape. Lines need two records and fills
  // one, so this is an upper bound and the list does not regrow.
  records.reserve(records.size() + 4 + 2 * shapes);
  // Brush and pen take handles 1 and 2 and must be created and selected before the first shape is
  // drawn.
  records.push_back(emf::emr_create_brush(1, 0x3366CC));
  records.push_back(emf::emr_select_object(1));
  records.push_back(emf::emr_create_pen(2, 0x112233));
  records.push_back(emf::emr_select_object(2));
  for (std::size_t i = 0; i < shapes; ++i) {
    const ShapeSpot at = shape_spot(i, side);
    // Even shapes are fills and odd ones lines, the same split as in plain_fills. Doubling turns
    // pixels into logical units: a fill of 16 × 16 units covers 8 × 8 pixels.
    if (i % 2 == 0) {
      records.push_back(emf::emr_patcopy(2 * at.x, 2 * at.y, 2 * kFillSide, 2 * kFillSide));
    } else {
      // The extra unit puts the line on the middle of its pixel row: row 5 spans units 10 to 12,
      // and the line runs at 11.
      records.push_back(emf::emr_move_to(2 * at.x, 2 * at.y + 1));
      records.push_back(emf::emr_line_to(2 * (at.x + kLineLength), 2 * at.y + 1));
    }
  }
  emf::EmfShape shape;
  shape.frame_right = shape.frame_bottom = 2 * (side - 1);
  shape.handles = 4;
  return emf::emf_metafile(records, shape);
}

// The same pixel areas written straight into a raster of the same size.
std::uint64_t plain_fills(std::size_t shapes, std::int32_t side, std::string& raster) {
  // Clearing the whole raster is part of the baseline: 4194304 bytes for side 1024 and 67108864
  // for side 4096.
  raster.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, '\0');
  const char pixel[4] = {0x33, 0x66, static_cast<char>(0xCC), static_cast<char>(0xFF)};
  std::uint64_t written = 0;
  for (std::size_t i = 0; i < shapes; ++i) {
    const ShapeSpot at = shape_spot(i, side);
    const std::int32_t width = i % 2 == 0 ? kFillSide : kLineLength;
    const std::int32_t height = i % 2 == 0 ? kFillSide : 1;
    for (std::int32_t y = at.y; y < at.y + height; ++y) {
      // Nothing here checks bounds; the margin kept by shape_spot does that work. For side 1024
      // the lowest fill starts at row 1006 and ends at row 1013.
      char* row = raster.data() + 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(at.x));
      for (std::int32_t x = 0; x < width; ++x) std::memcpy(row + 4 * x, pixel, 4);
      written += static_cast<std::uint64_t>(width);
    }
  }
  return written;
}

void report(benchmark::State& state, std::uint64_t allocations, std::uint64_t peak_heap, std::size_t metafile_bytes) {
  state.counters["shapes"] = static_cast<double>(state.range(0));
  state.counters["side_px"] = static_cast<double>(state.range(1));
  state.counters["metafile_MiB"] = static_cast<double>(metafile_bytes) / (1024.0 * 1024.0);
  // The library divides the shapes of all iterations by the time and inverts the result, giving
  // seconds per shape: 10000 shapes in one millisecond give 1e-7, printed as 100n.
  state.counters["ns_per_shape"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_EmfPlayback(benchmark::State& state) {
  const auto shapes = static_cast<std::size_t>(state.range(0));
  const auto side = static_cast<std::int32_t>(state.range(1));
  const std::string metafile = shapes_metafile(shapes, side);
  std::uint64_t allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto raster = nsch::rasterize_emf(0, metafile, static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side),
                                      134217728, false);
    if (!raster) {
      // Leaving at once also skips report, so a failed run shows no counters.
      state.SkipWithError(emf::emf_outcome(raster.error()).c_str());
      return;
    }
    benchmark::DoNotOptimize(raster->pixels.data());
    // Read while the raster is still alive, so the peak includes the finished pixels as well as
    // what the player needed on the way.
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  report(state, allocations, peak_heap, metafile.size());
}
BENCHMARK(BM_EmfPlayback)
    ->Args({10000, 1024})
    ->Args({100000, 1024})
    ->Args({10000, 4096})
    ->Args({100000, 4096})
    ->Unit(benchmark::kMillisecond);

void BM_EmfPlainFills(benchmark::State& state) {
  const auto shapes = static_cast<std::size_t>(state.range(0));
  const auto side = static_cast<std::int32_t>(state.range(1));
  std::uint64_t allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // Declared inside the loop so that every iteration allocates its raster anew, as playback has
    // to return a new one.
    std::string raster;
    benchmark::DoNotOptimize(plain_fills(shapes, side, raster));
    benchmark::DoNotOptimize(raster.data());
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  report(state, allocations, peak_heap, 0);
}
// The argument pairs repeat those of BM_EmfPlayback, so each playback row has its baseline.
BENCHMARK(BM_EmfPlainFills)
    ->Args({10000, 1024})
    ->Args({100000, 1024})
    ->Args({10000, 4096})
    ->Args({100000, 4096})
    ->Unit(benchmark::kMillisecond);

}  // namespace
