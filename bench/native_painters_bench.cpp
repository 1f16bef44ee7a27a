// The native painters at page scale. A page holds at most 50000 commands, 10000 source
// identities and 4000000 UTF-16 units, so no page of 100k primitives fits: 100k mixed primitives
// (lines, Beziers, pies, rectangles, sheet symbols with two entries, a name and a file name,
// harness connectors with two entries and a type) are painted as 100 pages of 1,000 and ten
// times that as 1,000 pages, and one page at the budget's edge (about 2,300 of this mix, where
// its source identities run out: each child of a symbol or connector is a group of its own).
// Each page is written by our SchDoc writer and imported (with its contacts) once, outside the
// measure; what is measured is the page's item walk through the real painter table. The whole
// road of a page (import, contacts and drawing) is measured for the edge page and for a page of
// 100k primitives, which is refused with its Limit. Beside them the JSON writing of the same
// commands. Time, heap and allocations should grow in step with the primitives.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "design/json_documents.hpp"
#include "prepared_graphics/paint_command.hpp"
#include "peak_memory.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/page/source_document_import/native_import.hpp"
#include "schematic/source/source_image/image_resources.hpp"
#include "schematic/page/source_schdoc/document_items.hpp"
#include "schematic/page/source_schdoc/schdoc_paint_ir.hpp"

namespace {

namespace ir = norvex::schematic::paint_ir;
namespace sc = norvex::schematic;

// Each primitive sits in a cell of its own (40 by 40 units, in rows as square as the page), so
// no two touch and the contacts stay those of each object alone.
constexpr int kCell = 40;
constexpr int kFamilies = 6;

std::string s(std::int64_t v) { return std::to_string(v); }

void add_primitive(std::int64_t i, std::int64_t columns, std::vector<std::string>& records) {
  const std::int64_t x = 10 + (i % columns) * kCell, y = 10 + (i / columns) * kCell;
  const std::string at = "|Location.X=" + s(x) + "|Location.Y=" + s(y);
  switch (i % kFamilies) {
    case 0:
      records.push_back("|RECORD=13|OwnerIndex=0" + at + "|Corner.X=" + s(x + 30) + "|Corner.Y=" + s(y) +
                        "|LineWidth=1|Color=128");
      return;
    case 1:
      records.push_back("|RECORD=5|OwnerIndex=0|LineWidth=1|Color=255|LocationCount=4|X1=" + s(x) + "|Y1=" + s(y) +
                        "|X2=" + s(x + 10) + "|Y2=" + s(y + 20) + "|X3=" + s(x + 20) + "|Y3=" + s(y) + "|X4=" +
                        s(x + 30) + "|Y4=" + s(y + 20));
      return;
    case 2:
      records.push_back("|RECORD=9|OwnerIndex=0" + at + "|Radius=15|StartAngle=10|EndAngle=300|IsSolid=T|Color=128" +
                        "|AreaColor=11599871");
      return;
    case 3:
      records.push_back("|RECORD=14|OwnerIndex=0" + at + "|Corner.X=" + s(x + 30) + "|Corner.Y=" + s(y + 20) +
                        "|IsSolid=T|Color=128|AreaColor=11599871");
      return;
    case 4: {
      // A sheet symbol (its top-left corner at the cell's top) with an entry on each side edge,
      // its sheet name above and its file name below.
      const std::string owner = s(static_cast<std::int64_t>(records.size()));
      const std::int64_t top = y + 30;
      const std::string colors = "|Color=128|AreaColor=8454143|TextColor=128|FontID=1";
      records.push_back("|RECORD=15|OwnerIndex=0|Location.X=" + s(x) + "|Location.Y=" + s(top) +
                        "|XSize=30|YSize=30|IsSolid=T|LineWidth=1|Color=128|AreaColor=11599871|UniqueID=S" + s(i));
      records.push_back("|RECORD=16|OwnerIndex=" + owner + "|Name=IN|Side=0|DistanceFromTop=1|IOType=2|Style=2" +
                        colors + "|UniqueID=I" + s(i));
      records.push_back("|RECORD=16|OwnerIndex=" + owner + "|Name=OUT|Side=1|DistanceFromTop=2|IOType=1|Style=1" +
                        colors + "|UniqueID=O" + s(i));
      records.push_back("|RECORD=32|OwnerIndex=" + owner + "|Text=S" + s(i) + "|FontID=1|Color=8388608|Location.X=" +
                        s(x) + "|Location.Y=" + s(top + 2));
      records.push_back("|RECORD=33|OwnerIndex=" + owner + "|Text=s.SchDoc|FontID=1|Color=8388608|Location.X=" + s(x) +
                        "|Location.Y=" + s(y - 8));
      return;
    }
    default: {
      // A harness connector with its tab on the left, two entries and its type label.
      const std::string owner = s(static_cast<std::int64_t>(records.size()));
      const std::int64_t top = y + 30;
      records.push_back("|RECORD=215|OwnerIndex=0|Location.X=" + s(x + 5) + "|Location.Y=" + s(top) +
                        "|XSize=20|YSize=30|HarnessConnectorSide=0|PrimaryConnectionPosition=15|LineWidth=1" +
                        "|Color=255|AreaColor=16777215");
      for (const auto& [name, distance] : {std::pair{"D0", 1}, std::pair{"D1", 2}}) {
        records.push_back("|RECORD=216|OwnerIndex=" + owner + "|Name=" + name + "|DistanceFromTop=" + s(distance) +
                          "|TextColor=128|TextFontID=1|TextStyle=Full");
      }
      records.push_back("|RECORD=217|OwnerIndex=" + owner + "|Text=Bus" + s(i % 7) + "|FontID=1|Location.X=" +
                        s(x + 5) + "|Location.Y=" + s(top + 2) + "|Color=8388608");
      return;
    }
  }
}

// A page of `primitives` mixed primitives, written by our SchDoc writer, read back and imported.
struct Page {
  norvex::sch::schdoc::SchDocument source;
  std::unique_ptr<sc::source_document_import::ImportedPage> imported;
  std::uint64_t records = 0;
  std::string refusal;  // the import's, when it refuses the page

  explicit Page(std::int64_t primitives) {
    using norvex::sch::schdoc::testing::warehouse;
    std::int64_t columns = 1;
    while (columns * columns < primitives) ++columns;
    std::vector<std::string> file_header{std::string(norvex::sch::schdoc::testing::kSheet) +
                                         "|AreaColor=16777215|Color=0|SystemFont=1"};
    for (std::int64_t i = 0; i < primitives; ++i) add_primitive(i, columns, file_header);
    records = file_header.size();
    const auto read = norvex::sch::schdoc::testing::read_schdoc({{"FileHeader", warehouse(file_header)}});
    source = *norvex::sch::schdoc::parse_schdoc_bytes(*norvex::sch::schdoc::build_schdoc_bytes(read));
    auto page = sc::source_document_import::import_native_page(source, {});
    if (!page) {
      refusal = page.error().structured();
      return;
    }
    imported = std::make_unique<sc::source_document_import::ImportedPage>(std::move(*page));
  }
};

struct Painted {
  std::uint64_t commands = 0;
  std::string refusal;  // the structured form of the page's refusal
  bool limit = false;   // the refusal is a Limit
  std::optional<ir::PaintIrDocument> document;
};

// The page's items in draw order through the real painter table, as the page driver walks them
// (without the sheet's frame), and the finished document.
Painted paint_page(const Page& page, const sc::NativeItemPainters& painters) {
  Painted out;
  const sc::SourceDocument& document = page.imported->document;
  const sc::SourceViewTables tables = sc::source_view_tables(document);
  sc::SourceView view = sc::document_view(document, &page.source, tables, sc::NativeShapeFrame::standard());
  view.contacts = &page.imported->contacts;
  view.runtime_service = &page.imported->service;
  ir::PaintIrDocument header;
  header.viewport_mil = ir::NumberList{0, 0, 44600, 31500};
  auto sink = sc::PaintSink::set_header(std::move(header));
  sc::FontRegistry fonts(page.source.fonts, view.frame);
  sc::ImageResourceRegistry images;
  const sc::PreparedDocumentContext prepared;
  const auto refuse = [&](const sc::SourceRenderError& error) {
    out.refusal = error.structured();
    out.limit = std::holds_alternative<sc::SourceRenderError::Limit>(error.kind);
    out.commands = sink->commands().size();
    return std::move(out);
  };
  using ir::PaintGroupKind;
  using ir::PaintPass;
  if (auto r = sink->begin_group(PaintGroupKind::Root, PaintPass::Ordinary, std::nullopt); !r) return refuse(r.error());
  if (auto r = sink->begin_group(PaintGroupKind::Document, PaintPass::Ordinary, std::nullopt); !r) {
    return refuse(r.error());
  }
  if (auto r = sc::paint_document_items(view, fonts, &images, *sink, document, painters, &prepared); !r) {
    return refuse(r.error());
  }
  if (auto r = sink->end_group(); !r) return refuse(r.error());
  if (auto r = sink->end_group(); !r) return refuse(r.error());
  out.commands = sink->commands().size();
  auto finished = std::move(*sink).finish_document(images.drain_resources());
  if (!finished) return refuse(finished.error());
  out.document = std::move(*finished);
  return out;
}

// `pages` pages of `per_page` primitives each (the same page painted again: writing and
// importing it is not measured).
void BM_PaintPages(benchmark::State& state) {
  const std::int64_t pages = state.range(0);
  const std::int64_t per_page = state.range(1);
  const Page page(per_page);
  if (!page.imported) {
    state.SkipWithError(("the import refused the page: " + page.refusal).c_str());
    return;
  }
  const sc::NativeItemPainters painters = sc::default_item_painters();
  std::uint64_t commands = 0, allocations = 0, peak_heap = 0, refused = 0, limits = 0;
  std::string refusal;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    commands = refused = limits = 0;
    for (std::int64_t p = 0; p < pages; ++p) {
      const Painted painted = paint_page(page, painters);
      commands += painted.commands;
      if (!painted.refusal.empty()) {
        ++refused;
        limits += painted.limit ? 1 : 0;
        refusal = painted.refusal;
      }
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.SetLabel(refusal.empty() ? "drawn" : "refused: " + refusal);
  state.counters["primitives"] = static_cast<double>(pages * per_page);
  state.counters["records"] = static_cast<double>(page.records);
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["refused"] = static_cast<double>(refused);
  state.counters["limits"] = static_cast<double>(limits);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
// The whole road of one page, import and contacts included, as the page driver draws it: the
// page at the budget's edge drawn, and the page of 100k primitives refused with its Limit.
void BM_DrawWholePage(benchmark::State& state) {
  const std::int64_t primitives = state.range(0);
  Page page(primitives);
  const sc::NativeItemPainters painters = sc::default_item_painters();
  sc::PreparedDocumentContext context;
  context.document_path = page.source.source_path.value_or("written.SchDoc");
  context.sheet_number = "1";
  context.sheet_total = "1";
  sc::SchDocPaintOptions options;
  options.document_path = context.document_path;
  const auto today = [] { return sc::CalendarDate{2024, 3, 7}; };
  std::uint64_t allocations = 0, peak_heap = 0, commands = 0;
  std::string outcome;
  bool limit = false;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    auto drawn = sc::build_schdoc_paint_ir(page.source, options, context, painters, today);
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    if (drawn) {
      commands = drawn->commands.size();
      outcome = "drawn";
    } else {
      limit = std::holds_alternative<sc::SourceRenderError::Limit>(drawn.error().kind);
      outcome = "refused: " + drawn.error().structured();
    }
    benchmark::DoNotOptimize(drawn);
  }
  state.SetLabel(outcome);
  state.counters["primitives"] = static_cast<double>(primitives);
  state.counters["records"] = static_cast<double>(page.records);
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["limits"] = limit ? 1 : 0;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_DrawWholePage)->Arg(2300)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PaintPages)
    ->Args({100, 1000})   // 100k primitives
    ->Args({1000, 1000})  // 1M primitives
    ->Args({1, 2300})     // one page at the budget's edge
    ->Unit(benchmark::kMillisecond);

// The JSON text of one page of 1,000 primitives, written 100 times: the writer's share of the
// cost of a page.
void BM_WritePageJson(benchmark::State& state) {
  const Page page(1000);
  if (!page.imported) {
    state.SkipWithError(("the import refused the page: " + page.refusal).c_str());
    return;
  }
  const Painted painted = paint_page(page, sc::default_item_painters());
  if (!painted.document) {
    state.SkipWithError(("the page refused: " + painted.refusal).c_str());
    return;
  }
  std::uint64_t bytes = 0, allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    norvex::bench::AllocationScope scope;
    bytes = 0;
    for (int p = 0; p < 100; ++p) {
      auto buffer = norvex::design::internal::json_output::JsonByteVec::growable();
      if (norvex::design::internal::json_output::write_json(buffer, *painted.document)) bytes += buffer.bytes().size();
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["json_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WritePageJson)->Unit(benchmark::kMillisecond);

}  // namespace
