// The page step of the schematic drawing road: texts emitted through the page's font registry
// (a tenth of them with bars over negated characters, their widths from one prefix walk) at two
// sizes, an A0 sheet with reference zones, grid and title block, and a page's embedded
// pictures (distinct PNG and SVG pictures, each met twice) turned into resources, beside a plain
// PNG decode and encode of the same pixels, and one large picture made a resource. Time, heap and
// allocations should grow in step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include <vector>

#include "allocation_tracking.hpp"
#include "core/image/png_codec.hpp"
#include "schematic/source/source_image/image_resources.hpp"
#include "peak_memory.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/page/source_schdoc/sheet_painter.hpp"
#include "schematic/source/source_text/source_text.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"
#include "sch/primitives/sheet_header_record.hpp"

namespace {

namespace ir = norvex::schematic::paint_ir;
namespace sc = norvex::schematic;

sc::PaintSink a0_sink() {
  ir::PaintIrDocument header;
  header.viewport_mil = ir::NumberList{0, 0, 44600, 31500};
  return std::move(*sc::PaintSink::set_header(header));
}

// Emits `texts` labels; every tenth carries five negated characters. Gives the commands pushed.
std::uint64_t emit_texts(std::int64_t texts) {
  sc::PaintSink sink = a0_sink();
  norvex::sch::FontTable table;
  table.fonts.push_back(norvex::sch::FontEntry{});
  table.fonts.back().size = 10;
  sc::FontRegistry registry = sc::FontRegistry::with_native_frame(table);
  const sc::FontIdentityId font = *registry.realize_native_font(0, 1);
  const sc::FontFrame frame = *registry.font_frame(font, 0, 0);
  if (!sink.begin_group(ir::PaintGroupKind::Root, ir::PaintPass::Ordinary, std::nullopt)) return 0;
  for (std::int64_t i = 0; i < texts; ++i) {
    ir::DrawText command;
    command.anchor_mil = {static_cast<double>(i % 400) * 100, static_cast<double>(i / 400) * 100};
    command.text = "NET_" + std::to_string(i);
    command.brush = sc::solid_brush("#000080ff");
    if (!sc::emit_text(0, font, frame, std::move(command), registry, sink)) return 0;
    if (i % 10 == 0) {
      const std::u16string display = u"RESET_N_" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
      std::u16string raw;
      for (std::size_t k = 0; k < display.size(); ++k) {
        raw += display[k];
        if (k < 5) raw += u'\\';
      }
      const sc::OverbarPlacement placement{0, {static_cast<std::int32_t>(i % 400) * 1000000, 0}, 0};
      if (!sc::emit_text_overbars(0, norvex::schematic::NativeShapeFrame::standard(), font, 0, raw, display, placement,
                                  "unqualified_native_port_measurement_cast", registry, sink)) {
        return 0;
      }
    }
  }
  return sink.command_count();
}

void BM_EmitTexts(benchmark::State& state) {
  std::uint64_t commands = 0, allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    commands = emit_texts(state.range(0));
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  if (commands == 0) state.SkipWithError("a text was refused");
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmitTexts)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// An A0 sheet with zones, title block and its grid; the zone and grid lines themselves are
// the painters' and count nothing here.
void BM_A0Sheet(benchmark::State& state) {
  auto page = sc::testing::TestPage::make({});
  auto& sheet = *page->owned[0]->get_if<norvex::sch::SchRecordVariant::Sheet>();
  sheet.sheet_style.value = 4;
  sheet.system_font.value = 1;
  sheet.border_on.value = sheet.title_block_on.value = sheet.visible_grid_on.value = true;
  sheet.reference_zones_off.value = false;
  sheet.visible_grid_size.whole.value = 10;
  page->rebuild();
  sc::NativeItemPainters painters = sc::default_item_painters();
  painters.horizontal_zones = painters.vertical_zones =
      [](sc::Slot, std::int32_t, const sc::SheetGeometry&, const sc::ZonePaintContext&, const sc::SourceView&,
         sc::FontRegistry&, sc::PaintSink&) -> sc::SourceRenderResult<void> { return {}; };
  painters.grid_lines = [](sc::Slot, const sc::GridSpecification&, const ir::Stroke&, const sc::PaintCost&, double,
                           double, sc::PaintSink&) -> sc::SourceRenderResult<void> { return {}; };
  sc::SchDocPaintOptions options;
  options.show_visible_grid = true;
  options.current_date = "3/7/2024";
  const sc::SheetGeometry geometry = *sc::sheet_zone_counts(sheet);
  norvex::sch::FontTable table;
  std::uint64_t commands = 0, allocations = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    sc::PaintSink sink = a0_sink();
    sc::FontRegistry registry = sc::FontRegistry::with_native_frame(table);
    const bool ok = sink.begin_group(ir::PaintGroupKind::Root, ir::PaintPass::Ordinary, std::nullopt) &&
                    sc::workspace_background(page->view, geometry.width, geometry.height, sink) &&
                    sc::paint_sheet(nullptr, options, geometry, page->view, registry, sink, painters,
                                    [] { return sc::CalendarDate{2024, 3, 7}; });
    if (!ok) state.SkipWithError("the sheet was refused");
    commands = sink.command_count();
    allocations = scope.allocations();
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_A0Sheet)->Unit(benchmark::kMicrosecond);

// `count` distinct 64 x 64 pictures as embedded payloads: PNG files of RGBA pixels, or SVG
// documents of a few shapes sized by their viewBox.
std::vector<std::string> picture_payloads(std::int64_t count, bool svg) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    if (svg) {
      out.push_back("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 64 64'><rect width='64' height='64' fill='#" +
                    std::to_string(100000 + i) + "'/><circle cx='32' cy='32' r='" + std::to_string(4 + i % 28) +
                    "' fill='#ffffff' fill-opacity='0.5'/></svg>");
      continue;
    }
    std::string pixels(64 * 64 * 4, '\0');
    for (std::size_t p = 0; p < pixels.size(); ++p) pixels[p] = static_cast<char>((p * 7 + static_cast<std::size_t>(i) * 13) & 0xFF);
    // The picture's number in its first pixel, so that no two are alike.
    pixels[0] = static_cast<char>(i & 0xFF);
    pixels[1] = static_cast<char>(i >> 8);
    out.push_back(*norvex::core::encode_png_rgba8(64, 64, pixels, 1u << 24));
  }
  return out;
}

// Every picture twice through one page's registry: the repeat comes from the cache.
void BM_PagePictures(benchmark::State& state) {
  const bool svg = state.range(1) == 1;
  const std::vector<std::string> payloads = picture_payloads(state.range(0), svg);
  std::uint64_t resources = 0, allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    sc::ImageResourceRegistry registry;
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& payload : payloads) {
        if (!registry.decode_embedded_image(payload)) state.SkipWithError("a picture was refused");
      }
    }
    resources = registry.resource_count();
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.SetLabel(svg ? "svg" : "png");
  state.counters["resources"] = static_cast<double>(resources);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PagePictures)->Args({200, 0})->Args({800, 0})->Args({200, 1})->Args({800, 1})->Unit(benchmark::kMillisecond);

// The floor the PNG pictures are measured against: each distinct file decoded and its pixels
// encoded again, nothing else.
void BM_PlainPngDecodeEncode(benchmark::State& state) {
  const std::vector<std::string> payloads = picture_payloads(state.range(0), false);
  for (auto _ : state) {
    for (const std::string& payload : payloads) {
      auto image = norvex::core::decode_png_to_rgba8(payload, 1u << 27);
      if (!image) state.SkipWithError("a picture was refused");
      auto file = norvex::core::encode_png_rgba8(image->width, image->height, image->pixels, 1u << 25);
      benchmark::DoNotOptimize(file);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainPngDecodeEncode)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

// A drawing as sheets embed them: a white ground ruled with thin lines and a few filled boxes,
// which compresses as such pictures do. A lettered one adds blocks of small glyph-like marks, so
// that most rows differ from the row above, as in a block diagram full of text.
std::string drawing_payload(std::uint32_t width, std::uint32_t height, bool lettered) {
  std::string pixels(std::size_t{width} * height * 4, '\xFF');
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      char* p = pixels.data() + (std::size_t{y} * width + x) * 4;
      const bool line = x % 97 == 0 || y % 61 == 0;
      const bool box = (x / 150 + y / 110) % 5 == 0 && x % 150 > 20 && y % 110 > 20;
      const bool mark = lettered && y % 14 < 10 && x % 7 < 5 && ((x / 7) * 31 + (y / 14) * 17 + x * y % 5) % 3 == 0 &&
                        (x / 60 + y / 40) % 3 != 0;
      if (line) p[0] = p[1] = p[2] = 0;
      if (box) p[0] = static_cast<char>(40 + (x / 150) * 16), p[2] = static_cast<char>(y / 110 * 8);
      if (mark) p[0] = p[1] = p[2] = static_cast<char>(30 + (x + y) % 50);
    }
  }
  return *norvex::core::encode_png_rgba8(width, height, pixels, 1u << 25);
}

// One large picture made a page's resource, at two sizes: through a page's registry, which takes
// it row by row, and beside it the whole picture decoded, then named and encoded. The heap's peak
// beside the picture's decoded size shows whether the picture was held whole.
void BM_LargePicture(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  const bool whole = state.range(2) == 1;
  const bool lettered = state.range(3) == 1;
  const std::string payload = drawing_payload(width, height, lettered);
  std::uint64_t allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    if (whole) {
      auto image = norvex::core::decode_png_to_rgba8(payload, sc::kImageDecodedByteLimit);
      if (!image) state.SkipWithError("the picture was refused");
      auto resource = sc::normalize_rgba8_image(image->width, image->height, image->pixels, sc::kImageEncodedByteLimit,
                                                sc::kImageDecodedByteLimit);
      if (!resource) state.SkipWithError("the picture was refused");
      benchmark::DoNotOptimize(resource);
    } else {
      sc::ImageResourceRegistry registry;
      if (!registry.decode_embedded_image(payload)) state.SkipWithError("the picture was refused");
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.SetLabel(std::string(whole ? "whole" : "rows") + (lettered ? ", lettered" : ""));
  const double decoded = static_cast<double>(width) * height * 4;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_heap_x_decoded"] = static_cast<double>(peak_heap) / decoded;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(decoded));
}
BENCHMARK(BM_LargePicture)
    ->Args({1600, 1100, 0, 0})
    ->Args({3000, 2100, 0, 0})
    ->Args({1600, 1100, 1, 0})
    ->Args({3000, 2100, 1, 0})
    ->Args({1600, 1100, 0, 1})
    ->Args({3000, 2100, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
