// The page step of the schematic drawing road: texts emitted through the page's font registry
// (a tenth of them with bars over negated characters, their widths from one prefix walk) at two
// sizes, and an A0 sheet with reference zones, grid and title block. Time, heap and allocations
// should grow in step with the texts. The embedded pictures are not part of this build yet.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source_font/font_registry.hpp"
#include "schematic/source_schdoc/sheet_painter.hpp"
#include "schematic/source_text/source_text.hpp"
#include "schematic/source_view/source_view_test_support.hpp"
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

}  // namespace
