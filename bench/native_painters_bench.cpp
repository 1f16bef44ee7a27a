// The native painters at page scale. A page holds at most 50000 commands and 4000000 UTF-16
// units, so no page of 100k primitives fits: 100k mixed primitives (lines, Beziers, pies,
// rectangles) are painted as 100 pages of 1,000 and ten times that as 1,000 pages; one page at
// the budget's edge (about 4,900 primitives, where its geometry points run out); and one page
// of 100k primitives, refused with its Limit. Beside them the JSON writing of the same
// commands. Time, heap and allocations should grow in step with the primitives.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/paint_command.hpp"
#include "peak_memory.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source_graphic_native/native_graphic.hpp"
#include "schematic/source_view/source_view_test_support.hpp"

namespace {

namespace ir = norvex::schematic::paint_ir;
namespace sc = norvex::schematic;
namespace sch = norvex::sch;
using V = sch::SchRecordVariant;

sch::SchPoint at(std::int64_t x, std::int64_t y) { return {{x, 0}, {y, 0}}; }

// The i-th primitive: a line, a four-vertex Bezier, a pie or a rectangle, spread over an A0 sheet.
sch::SchRecord primitive(std::int64_t i) {
  const std::int64_t x = 10 + (i % 400) * 10, y = 10 + (i / 400) % 300 * 10;
  switch (i % 4) {
    case 0: {
      sch::LineRecord line;
      line.graphical.location = at(x, y);
      line.corner = at(x + 8, y);
      line.line_width = 1;
      return sch::SchRecord::make<V::Line>(std::move(line));
    }
    case 1: {
      sch::BezierRecord bezier;
      for (std::int64_t k = 0; k < 4; ++k) bezier.shape.vertices.push_back(at(x + 2 * k, y + (k % 2) * 4));
      bezier.line_width = 1;
      return sch::SchRecord::make<V::Bezier>(std::move(bezier));
    }
    case 2: {
      sch::PieChartRecord pie;
      pie.graphical.location = at(x, y);
      pie.radius = {4, 0};
      pie.start_angle.value = 10;
      pie.end_angle.value = 300;
      pie.is_solid = true;
      return sch::SchRecord::make<V::PieChart>(std::move(pie));
    }
    default: {
      sch::RectangleRecord rectangle;
      rectangle.graphical.location = at(x, y);
      rectangle.corner = at(x + 6, y + 4);
      rectangle.is_solid = true;
      return sch::SchRecord::make<V::Rectangle>(std::move(rectangle));
    }
  }
}

struct Page {
  std::unique_ptr<sc::testing::TestPage> page = sc::testing::TestPage::make({});
  // The records are appended as TestPage::add does, with the view tables built once.
  explicit Page(std::int64_t primitives) {
    auto& d = page->document;
    for (std::int64_t i = 0; i < primitives; ++i) {
      const sc::Slot slot = d.records.size();
      page->owned.push_back(std::make_unique<sch::SchRecord>(primitive(i)));
      d.records.push_back(page->owned.back().get());
      d.owners.push_back(sc::source_document::OptionalSlot::of(0));
      d.attached.push_back(1);
      d.admitted.push_back(1);
      d.role.push_back(sc::source_document::SourceItemRole::Ordinary);
      d.template_member.push_back(0);
      d.painter_marks.push_back(0);
      d.mask.masked.push_back(0);
      d.family.push_back(sc::source_document::SourceFamily::None);
      sc::source_document::SourceIdentity identity;
      identity.source_key = "source:test:" + std::to_string(slot);
      d.identities.push_back(identity);
    }
    page->rebuild();
  }
};

sc::PaintSink a0_sink() {
  ir::PaintIrDocument header;
  header.viewport_mil = ir::NumberList{0, 0, 44600, 31500};
  return std::move(*sc::PaintSink::set_header(header));
}

struct Painted {
  std::uint64_t commands = 0;
  bool refused = false;
  std::optional<ir::PaintIrDocument> document;
};

// Paints every primitive of the page in its own group and finishes the document.
Painted paint_page(const Page& page, sch::FontTable& table) {
  Painted out;
  sc::PaintSink sink = a0_sink();
  sc::FontRegistry fonts = sc::FontRegistry::with_native_frame(table);
  const sc::SourceView& view = page.page->view;
  if (!sink.begin_group(ir::PaintGroupKind::Root, ir::PaintPass::Ordinary, std::nullopt)) return out;
  const sc::NativeGraphicPainters painters;
  for (sc::Slot slot = 1; slot < page.page->document.slot_count(); ++slot) {
    auto painted = sc::begin_source_group(slot, view.source_links, sc::view_slot_count(view), sink);
    if (painted) {
      painted = sc::paint_native_graphic(page.page->document, slot, view, std::nullopt, fonts, nullptr, false, painters,
                                         sink);
    }
    if (painted) painted = sink.end_group();
    if (!painted) {
      out.refused = true;
      out.commands = sink.commands().size();
      return out;
    }
  }
  if (!sink.end_group()) return out;
  out.commands = sink.commands().size();
  auto finished = std::move(sink).finish_document({});
  if (finished) out.document = std::move(*finished);
  return out;
}

// `pages` pages of `per_page` primitives each (the same page painted again: building it is not
// measured).
void BM_PaintPages(benchmark::State& state) {
  const std::int64_t pages = state.range(0);
  const std::int64_t per_page = state.range(1);
  const Page page(per_page);
  sch::FontTable table;
  std::uint64_t commands = 0, allocations = 0, peak_heap = 0;
  bool refused = false;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    commands = 0;
    for (std::int64_t p = 0; p < pages; ++p) {
      const Painted painted = paint_page(page, table);
      commands += painted.commands;
      refused = refused || painted.refused;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.counters["primitives"] = static_cast<double>(pages * per_page);
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_PaintPages)
    ->Args({100, 1000})     // 100k primitives
    ->Args({1000, 1000})    // 1M primitives
    ->Args({1, 4900})       // one page at the budget's edge (its geometry points)
    ->Args({1, 100000})     // one page refused with its Limit
    ->Unit(benchmark::kMillisecond);

// The JSON text of one page of 1,000 primitives, written 100 times: the writer's share of the
// cost of a page.
void BM_WritePageJson(benchmark::State& state) {
  const Page page(1000);
  sch::FontTable table;
  const Painted painted = paint_page(page, table);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (int p = 0; p < 100; ++p) {
      auto buffer = norvex::design::json_output::JsonByteVec::growable();
      if (painted.document && norvex::design::json_output::write_json(buffer, *painted.document)) {
        bytes += buffer.bytes().size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["json_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WritePageJson)->Unit(benchmark::kMillisecond);

}  // namespace
