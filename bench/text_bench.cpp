// The text component: the font index over 500 and 1,000 font files (cold, warm, and against
// reading every file whole), face metrics of a real face and of a synthetic one with 50k and
// 100k format 12 codes, text measurement of 500k and 1M labels, and text outlines of 2,500 and
// 5,000 texts against shaping alone. Growth is the ratio of the two sizes' times.

#include <benchmark/benchmark.h>

#include <hb.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "platform/files.hpp"
#include "platform/staged_publication.hpp"
#include "text/font_resolver/face_names.hpp"
#include "text/font_resolver/font_index.hpp"
#include "text/font_resolver/font_names.hpp"
#include "text/sfnt/sfnt_test_support.hpp"
#include "text/text_metrics/text_extent.hpp"
#include "text/truetype_text/outline/outline_test_support.hpp"
#include "text/truetype_text/outline/text_outlines.hpp"
#include "text/ttf_metrics/face_metrics.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = norvex::text::sfnt::testing;
namespace fr = norvex::text::font_resolver;
namespace tm = norvex::text::ttf_metrics;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void report_heap(benchmark::State& state, const norvex::bench::AllocationScope& scope, double items) {
  state.counters["allocs_per_item"] = static_cast<double>(scope.allocations()) / items;
  state.counters["peak_heap_MiB"] = static_cast<double>(scope.peak_bytes()) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

// Times `pass`, then runs it once more to count its allocations and peak heap.
template <class Pass>
void measure(benchmark::State& state, Pass&& pass, double items) {
  for (auto _ : state) benchmark::DoNotOptimize(pass());
  norvex::bench::AllocationScope scope;
  benchmark::DoNotOptimize(pass());
  report_heap(state, scope, items);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items));
}

// A folder of `count` font files, each with its own family name and 96 KiB of outline data the
// index never needs.
// The folders are removed when the benchmark ends.
struct MadeFolders {
  std::map<std::int64_t, fs::path> paths;
  ~MadeFolders() {
    std::error_code ignored;
    for (const auto& [count, path] : paths) fs::remove_all(path, ignored);
  }
};

const fs::path& font_folder(std::int64_t count) {
  static MadeFolders made;
  auto& path = made.paths[count];
  if (path.empty()) {
    path = fs::temp_directory_path() / ("norvex_text_bench_" + std::to_string(count));
    fs::remove_all(path);
    fs::create_directories(path);
    for (std::int64_t i = 0; i < count; ++i) {
      const std::string family = "Bench Family " + std::to_string(i);
      const std::string face = st::sfnt_face({{"glyf", std::string(96 * 1024, '\x11')},
                                              {"name", st::name_table({st::family_name(family),
                                                                       st::family_name(family + " Regular", 4)})}});
      if (!norvex::platform::write_file_replacing(path / ("f" + std::to_string(i) + ".ttf"), face)) std::abort();
    }
  }
  return path;
}

void BM_FontIndexCold(benchmark::State& state) {
  const fs::path& dir = font_folder(state.range(0));
  std::int64_t round = 0;
  for (auto _ : state) {
    // A list not seen before: the folder is walked and every file's names read.
    fr::FontIndex index = fr::build_font_index({dir.native(), "/nonexistent/" + std::to_string(round++)});
    benchmark::DoNotOptimize(index);
  }
  // Benchmark runs this function more than once per size: the heap pass needs a list of its own.
  static std::int64_t heap_round = 0;
  const std::vector<std::string> heap_list{dir.native(), "/nonexistent/heap" + std::to_string(heap_round++)};
  norvex::bench::AllocationScope scope;
  benchmark::DoNotOptimize(fr::build_font_index(heap_list));
  report_heap(state, scope, static_cast<double>(state.range(0)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FontIndexCold)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FontIndexWarm(benchmark::State& state) {
  const std::vector<std::string> list{font_folder(state.range(0)).native()};
  fr::build_font_index(list);
  measure(state, [&] { return fr::build_font_index(list); }, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_FontIndexWarm)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// What the index would cost reading every file whole before taking its names.
void BM_FontNamesReadingFilesWhole(benchmark::State& state) {
  const fs::path& dir = font_folder(state.range(0));
  auto pass = [&] {
    std::size_t names = 0;
    const std::vector<std::string> entries = norvex::platform::list_directory(dir).value();
    for (const std::string& entry : entries) {
      const std::string bytes = norvex::platform::read_file(dir / entry).value();
      for (std::uint32_t offset : fr::collection_face_offsets(bytes)) names += fr::read_face_names(bytes, offset).size();
    }
    return names;
  };
  measure(state, pass, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_FontNamesReadingFilesWhole)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ParseFontTablesDejaVuSans(benchmark::State& state) {
  const std::string file = norvex::platform::read_file(kDejaVu).value();
  measure(state, [&] { return tm::parse_face_metrics(file, kDejaVu, "DejaVu Sans"); }, 1);
}
BENCHMARK(BM_ParseFontTablesDejaVuSans)->Unit(benchmark::kMillisecond);

// A face whose cmap is one format 12 group per code, every code mapped to a glyph that does
// not follow its neighbour's, so that no two codes share a run.
void BM_ParseFontTablesFormat12(benchmark::State& state) {
  const auto codes = static_cast<std::uint32_t>(state.range(0));
  std::vector<st::Group> groups;
  for (std::uint32_t c = 0; c < codes; ++c) groups.push_back({0x10000 + c, 0x10000 + c, (c * 7) % 60000 + 1});
  auto tables = st::minimal_face(4);
  tables.back() = {"cmap", st::cmap_table({{{3, 10}, st::format12_subtable(groups)}})};
  const std::string file = st::sfnt_face(tables);
  measure(state, [&] { return tm::parse_face_metrics(file, "synthetic", ""); }, static_cast<double>(codes));
}
BENCHMARK(BM_ParseFontTablesFormat12)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MeasureTextExtent(benchmark::State& state) {
  const auto metrics = tm::parse_font_tables(kDejaVu, "DejaVu Sans").value().metrics;
  std::vector<std::u16string> labels;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    const std::string label = (i % 3 == 0 ? "NET_" : i % 3 == 1 ? "R" : "VCC\t3V3 ") + std::to_string(i);
    labels.emplace_back(label.begin(), label.end());
  }
  auto pass = [&] {
    double total = 0;
    for (const std::u16string& label : labels) total += norvex::text::text_metrics::measure_text_extent(label, 1000, *metrics).width;
    return total;
  };
  measure(state, pass, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_MeasureTextExtent)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

std::vector<std::string> outline_texts(std::int64_t count) {
  std::vector<std::string> texts;
  for (std::int64_t i = 0; i < count; ++i) texts.push_back("Title block text " + std::to_string(i));
  return texts;
}

void BM_TextOutlines(benchmark::State& state) {
  const std::vector<std::string> texts = outline_texts(state.range(0));
  auto pass = [&] {
    norvex::text::truetype_text::outline::testing::TestOutlineServices services;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      norvex::text::truetype_text::outline::OutlineTextCommand command;
      command.text = texts[i];
      command.family = "Arial";
      command.size = 12;
      bytes += norvex::text::truetype_text::outline::write_svg_text_outlines(services, command, {0, 0, 14}, "", i)
                   .value()
                   .size();
    }
    return bytes;
  };
  measure(state, pass, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_TextOutlines)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The shaping the outlines include, alone: the same texts shaped in the same face.
void BM_ShapingAlone(benchmark::State& state) {
  const std::vector<std::string> texts = outline_texts(state.range(0));
  const auto file = norvex::text::truetype_text::outline::find_outline_font_file({"Arial", false, false}).value();
  const std::string bytes = norvex::platform::read_file(file.path).value();
  hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  auto pass = [&] {
    unsigned glyphs = 0;
    for (const std::string& text : texts) {
      hb_buffer_t* buffer = hb_buffer_create();
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      glyphs += hb_buffer_get_length(buffer);
      hb_buffer_destroy(buffer);
    }
    return glyphs;
  };
  measure(state, pass, static_cast<double>(state.range(0)));
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_ShapingAlone)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
