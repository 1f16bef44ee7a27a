// The text painters at two sizes each: a 100,000- and a 1,000,000-unit text word-wrapped in a
// narrow frame (its widths from prefix walks over each line, so the time stays in step with the
// text; "ratio" is the wrap's time over one prefix walk across the whole text), and 10,000 and
// 100,000 pins with symbols and a negated name, drawn into documents of at most 50,000 commands
// and 10,000 identities each. Time, peak heap and allocations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "sch/kind_fields/field_test_support.hpp"
#include "sch/kind_fields/font_table.hpp"
#include "sch/pins/pin.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_font/font_registry.hpp"
#include "schematic/painters/source_pin_native/pin_painter.hpp"
#include "schematic/painters/source_textframe_native/text_frame.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace {

namespace ir = norvex::schematic::paint_ir;
namespace sc = norvex::schematic;

sc::PaintSink open_sink() {
  sc::PaintSink sink = sc::testing::test_sink();
  (void)sink.begin_group(ir::PaintGroupKind::Root, ir::PaintPass::Ordinary, std::nullopt);
  return sink;
}

norvex::sch::FontTable one_font() {
  norvex::sch::FontTable table;
  table.fonts.push_back(norvex::sch::FontEntry{});
  table.fonts.back().size = 10;
  return table;
}

// Words of 3 to 9 letters, one blank between.
std::u16string words(std::size_t units) {
  std::u16string text;
  text.reserve(units);
  std::uint32_t seed = 12345;
  while (text.size() < units) {
    seed = seed * 1103515245 + 12345;
    const std::size_t n = 3 + (seed >> 16) % 7;
    for (std::size_t i = 0; i < n && text.size() < units; ++i) text.push_back(static_cast<char16_t>(u'a' + (seed >> (i + 3)) % 26));
    if (text.size() < units) text.push_back(u' ');
  }
  return text;
}

void BM_WrapNarrowFrame(benchmark::State& state) {
  const std::u16string text = words(static_cast<std::size_t>(state.range(0)));
  const norvex::sch::FontTable table = one_font();
  auto page = sc::testing::TestPage::make({norvex::sch::SchRecordVariant::TextFrame});
  std::uint64_t allocations = 0, peak = 0;
  double walk_seconds = 0;
  for (auto _ : state) {
    sc::FontRegistry registry = sc::FontRegistry::with_native_frame(table);
    const sc::FontIdentityId font = *registry.realize_native_font(1, 1);
    // One prefix walk across the whole text, in the measured runs of 8192 units.
    const auto walk_start = std::chrono::steady_clock::now();
    for (std::size_t at = 0; at < text.size(); at += sc::FontRegistry::kMaxMeasuredUnits) {
      benchmark::DoNotOptimize(registry.measure_text_prefixes_trimmed(1, font, std::u16string_view(text).substr(at, 8192)));
    }
    walk_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - walk_start).count();
    sc::PaintSink sink = open_sink();
    sc::FrameTextSettings settings;
    settings.word_wrap = true;
    settings.clip_to_rect = true;  // a box one device pixel high: every line laid out, none drawn
    const norvex::bench::AllocationScope scope;
    const auto start = std::chrono::steady_clock::now();
    const auto done = sc::paint_frame_text(text, settings, {0, 50000000, 1500000, 1000}, page->view, 0,
                                           sc::FrameFontContext{&registry, 1, font}, sink);
    const double wrap_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!done) state.SkipWithError(done.error().message().c_str());
    allocations = scope.allocations();
    peak = scope.peak_bytes();
    state.counters["ratio"] = wrap_seconds / walk_seconds;
  }
  state.counters["walk_ms"] = walk_seconds * 1000;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_WrapNarrowFrame)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A page of `pins` pins, the tables built once.
std::unique_ptr<sc::testing::TestPage> pin_page(std::int64_t pins) {
  auto page = sc::testing::TestPage::make({});
  for (std::int64_t i = 0; i < pins; ++i) {
    const std::string fields = "|RECORD=2|Location.X=" + std::to_string(i % 1000) + "|Location.Y=" + std::to_string(i / 1000) +
                               "|PinLength=3|PinConglomerate=24|Electrical=" + std::to_string(i % 3) +
                               "|SymBol_InnerEdge=3|Name=R\\S\\T\\|Designator=" + std::to_string(i);
    auto record = norvex::sch::parse_schematic_record(norvex::sch::testing::record(fields));
    auto& doc = page->document;
    const sc::Slot slot = doc.records.size();
    page->owned.push_back(std::make_unique<norvex::sch::SchRecord>(std::move(*record)));
    doc.records.push_back(page->owned.back().get());
    doc.owners.push_back(sc::source_document::OptionalSlot::of(0));
    doc.attached.push_back(1);
    doc.admitted.push_back(1);
    doc.role.push_back(sc::source_document::SourceItemRole::Ordinary);
    doc.template_member.push_back(0);
    doc.painter_marks.push_back(0);
    doc.mask.masked.push_back(0);
    doc.family.push_back(sc::source_document::SourceFamily::None);
    sc::source_document::SourceIdentity identity;
    identity.source_key = "source:test:" + std::to_string(slot);
    doc.identities.push_back(identity);
  }
  page->rebuild();
  return page;
}

void BM_PinsWithSymbolsAndBars(benchmark::State& state) {
  const std::int64_t pins = state.range(0);
  auto page = pin_page(pins);
  const norvex::sch::FontTable table = one_font();
  std::uint64_t commands = 0, documents = 0, allocations = 0, peak = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    sc::FontRegistry registry = sc::FontRegistry::with_native_frame(table);
    commands = documents = 0;
    sc::PaintSink sink = open_sink();
    ++documents;
    for (sc::Slot slot = 1; slot <= static_cast<sc::Slot>(pins); ++slot) {
      // A pin takes at most 16 commands and three identities (its source and two groups); a document at
      // the command or identity budget is finished and a new one begun.
      if (sink.command_count() + 16 > 50000 || (slot - 1) % 3000 == 2999) {
        commands += sink.command_count();
        sink = open_sink();
        ++documents;
      }
      const auto* pin = page->document.record(slot)->get_if<norvex::sch::SchRecordVariant::Pin>();
      sc::PinPaintOptions options;
      options.name_text = pin->name.value.view();
      options.designator_text = pin->designator.value.view();
      std::optional<sc::DeferredPinCommands> deferred;
      sc::SourceRenderResult<void> drawn = sc::begin_source_group(slot, page->view.source_links,
                                                                  sc::view_slot_count(page->view), sink);
      if (drawn) drawn = sc::paint_native_pin(slot, page->view, options, registry, sink, deferred);
      if (drawn) drawn = sink.end_group();
      if (drawn && deferred) drawn = sc::flush_deferred_pin_commands(*deferred, sink);
      if (!drawn) {
        state.SkipWithError(drawn.error().message().c_str());
        break;
      }
    }
    commands += sink.command_count();
    allocations = scope.allocations();
    peak = scope.peak_bytes();
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["documents"] = static_cast<double>(documents);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
  state.SetItemsProcessed(state.iterations() * pins);
}
BENCHMARK(BM_PinsWithSymbolsAndBars)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
