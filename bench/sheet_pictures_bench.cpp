// The pictures of the real board project's sheets decoded ahead as design decodes them (each
// distinct raster picture decoded, its pixels named, encoded again and named), with nothing else
// of the sheets: its largest sheet of pictures alone, and every sheet. Time, allocations and the
// heap's peak, which shows whether a picture was held whole.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "allocation_tracking.hpp"
#include "design_review/graphics/sheet_pictures.hpp"
#include "product_bench_support.hpp"
#include "schematic/source/source_image/image_resource_cache.hpp"

namespace {

namespace fs = std::filesystem;

// The project's sheets, largest file first.
std::vector<fs::path> real_sheets() {
  const fs::path folder = norvex::bench::real_project_folder();
  std::vector<fs::path> sheets;
  if (folder.empty()) return sheets;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder / "Schematics", ec)) {
    if (entry.path().extension() == ".SchDoc") sheets.push_back(entry.path());
  }
  std::sort(sheets.begin(), sheets.end(), [](const fs::path& a, const fs::path& b) {
    std::error_code size_ec;
    const auto size_a = fs::file_size(a, size_ec), size_b = fs::file_size(b, size_ec);
    return size_a != size_b ? size_a > size_b : a < b;
  });
  return sheets;
}

// Arg 0: the sheet whose pictures take the longest alone (found once); 1: every sheet.
void BM_RealSheetPictures(benchmark::State& state) {
  std::vector<fs::path> sheets = real_sheets();
  if (sheets.empty()) {
    state.SkipWithError("the real board project is not in testdata/real/");
    return;
  }
  if (state.range(0) == 0) {
    // The sheet of the largest pictures: the one whose decoding ahead allocates the most.
    std::uint64_t most = 0;
    fs::path chosen = sheets.front();
    for (const fs::path& sheet : sheets) {
      const norvex::bench::AllocationScope scope;
      norvex::schematic::ImageResourceCache cache;
      norvex::design_review::graphics::decode_sheet_pictures(sheet, cache);
      if (scope.peak_bytes() > most) most = scope.peak_bytes(), chosen = sheet;
    }
    sheets = {chosen};
  }
  std::uint64_t allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    norvex::schematic::ImageResourceCache cache;
    for (const fs::path& sheet : sheets) norvex::design_review::graphics::decode_sheet_pictures(sheet, cache);
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.SetLabel(state.range(0) == 0 ? "largest sheet" : "every sheet");
  state.counters["sheets"] = static_cast<double>(sheets.size());
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / norvex::bench::kMiB;
}
BENCHMARK(BM_RealSheetPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
