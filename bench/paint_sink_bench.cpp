// The paint sink and the checks of a finished drawing-command document: building documents of
// mixed commands (nested groups, a checkpoint and a rollback per leaf) through the sink,
// validating them, and counting their canonical size against writing their commands with the
// JSON writer; then the canonical count of large image resources. Time, heap and allocations
// should grow in step with the commands and the resource bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "allocation_tracking.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/paint_command.hpp"
#include "peak_memory.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/paint_validation/accounting/paint_accounting.hpp"
#include "schematic/paint_validation/document/document_validation.hpp"
#include "schematic/paint_validation/identity/source_identity.hpp"

namespace {

namespace ir = norvex::schematic::paint_ir;
namespace pv = norvex::schematic::paint_validation;
using norvex::schematic::PaintCost;
using norvex::schematic::PaintSink;

ir::Stroke bench_stroke() {
  ir::Stroke s;
  s.color = "#102030ff";
  s.device_pixels_per_mil = pv::kStrokeScale;
  s.realized_width_mil = 1.0 / pv::kStrokeScale;
  s.miter_limit = 1000;
  s.line_join = ir::LineJoin::Round;
  return s;
}

// About `commands` commands: groups of 8 source objects, each with 8 lines and a text, and an
// empty leaf rolled back beside each object.
bool build_document(std::int64_t commands, ir::PaintIrDocument& out) {
  ir::PaintIrDocument header;
  header.viewport_mil = ir::NumberList{0, 0, 11000, 8500};
  auto created = PaintSink::set_header(header);
  if (!created) return false;
  PaintSink sink = std::move(*created);
  bool ok = sink.begin_group(ir::PaintGroupKind::Root, ir::PaintPass::Ordinary, std::nullopt).has_value() &&
            sink.begin_group(ir::PaintGroupKind::Document, ir::PaintPass::Ordinary, std::nullopt).has_value();
  const ir::Stroke stroke = bench_stroke();
  const PaintCost stroke_style = *norvex::schematic::stroke_cost(stroke);
  std::int64_t object = 0;
  while (ok && static_cast<std::int64_t>(sink.command_count()) + 40 < commands) {
    ok = sink.begin_group(ir::PaintGroupKind::DocumentItems, ir::PaintPass::Ordinary, std::nullopt).has_value();
    for (int i = 0; ok && i < 8; ++i, ++object) {
      const auto empty = sink.checkpoint();
      ir::PaintSource arc;
      arc.locator = ir::SourceOrdinalLocator{std::nullopt, ir::PaintRecordKind::Arc, object};
      arc.source_key = *pv::locator_source_key(arc.locator);
      arc.record_kind = ir::PaintRecordKind::Arc;
      ok = sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, arc).has_value() &&
           sink.close_source_leaf(empty).has_value();
      ir::PaintSource wire;
      wire.locator = ir::PersistedUidLocator{std::nullopt, ir::PaintRecordKind::Wire, "W" + std::to_string(object)};
      wire.source_key = *pv::locator_source_key(wire.locator);
      wire.record_kind = ir::PaintRecordKind::Wire;
      wire.unique_id = "W" + std::to_string(object);
      const auto leaf = sink.checkpoint();
      ok = ok && sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, wire).has_value();
      const double x = static_cast<double>(object % 1000) * 10;
      const double y = static_cast<double>(object / 1000) * 10;
      const std::optional<ir::PaintSource> source = sink.current_group_source();
      const auto line_cost = norvex::schematic::draw_lines_cost(2, stroke_style, source, {});
      // Lines of a child without a source keep the document inside its UTF-16 budget.
      const auto plain_cost = norvex::schematic::draw_lines_cost(2, stroke_style, std::nullopt, {});
      ok = ok && sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, std::nullopt).has_value();
      for (int k = 0; ok && plain_cost && k < 7; ++k) {
        ok = sink.push_drawing_command({ir::DrawLines{{{x, y + k}, {x + 7.5, y + k}}, stroke, std::nullopt}, {}},
                                       *plain_cost)
                 .has_value();
      }
      ok = ok && sink.end_group().has_value();
      ok = ok && line_cost &&
           sink.push_drawing_command({ir::DrawLines{{{x, y}, {x + 7.5, y + 2.5}}, stroke, source}, {}}, *line_cost)
               .has_value();
      ir::DrawText text;
      text.anchor_mil = {x, y};
      text.text = "N" + std::to_string(object);
      text.font.family = "Sans";
      text.font.size_mil = 100;
      text.brush = ir::SolidBrush{"#000000ff", {}};
      text.source = source;
      PaintCost style = *norvex::schematic::brush_cost(text.brush);
      style.utf16_units += norvex::schematic::utf16_len(text.text) + norvex::schematic::font_cost(text.font)->utf16_units;
      style.style_elements += 1;
      const auto text_cost = norvex::schematic::draw_text_cost(style, source, {});
      ok = ok && text_cost && sink.push_drawing_command({std::move(text), {}}, *text_cost).has_value() &&
           sink.close_source_leaf(leaf).has_value();
    }
    ok = ok && sink.end_group().has_value();
  }
  ok = ok && sink.end_group().has_value() && sink.end_group().has_value();
  if (!ok) return false;
  auto finished = std::move(sink).finish_document({});
  if (!finished) return false;
  out = std::move(*finished);
  return true;
}

void report(benchmark::State& state, std::uint64_t allocations, std::uint64_t peak_heap, std::size_t commands) {
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

void BM_PaintSinkBuildAndValidate(benchmark::State& state) {
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::size_t commands = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    ir::PaintIrDocument document;
    if (!build_document(state.range(0), document) ||
        !pv::validate_paint_ir_document(document, pv::PaintResourceIndex(document.resources))) {
      state.SkipWithError("document refused");
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    commands = document.commands.size();
    benchmark::DoNotOptimize(document);
  }
  report(state, allocations, peak_heap, commands);
}
BENCHMARK(BM_PaintSinkBuildAndValidate)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PaintDocumentAccounting(benchmark::State& state) {
  ir::PaintIrDocument document;
  if (!build_document(state.range(0), document)) {
    state.SkipWithError("document refused");
    return;
  }
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    pv::CanonicalSizeCounter counter;
    if (!pv::account_paint_header(document, counter)) {
      state.SkipWithError("accounting refused");
      return;
    }
    bytes = counter.byte_total;
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  report(state, allocations, peak_heap, document.commands.size());
}
BENCHMARK(BM_PaintDocumentAccounting)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same commands written with the JSON writer, for comparison with the count.
void BM_PaintCommandsWritten(benchmark::State& state) {
  ir::PaintIrDocument document;
  if (!build_document(state.range(0), document)) {
    state.SkipWithError("document refused");
    return;
  }
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    auto buffer = norvex::design::json_output::JsonByteVec::growable();
    for (const ir::PaintCommand& command : document.commands) {
      if (!norvex::design::json_output::write_json(buffer, command)) {
        state.SkipWithError("writing refused");
        return;
      }
    }
    bytes = buffer.bytes().size();
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  report(state, allocations, peak_heap, document.commands.size());
}
BENCHMARK(BM_PaintCommandsWritten)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PaintResourceAccounting(benchmark::State& state) {
  ir::PaintResource resource;
  resource.id = "sha256:" + std::string(64, 'a');
  resource.uses = {ir::PaintResourceUse::Image};
  resource.width_px = resource.height_px = 1;
  resource.data_base64.assign(static_cast<std::size_t>(state.range(0)), 'A');
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    pv::CanonicalSizeCounter counter({pv::PathSegment::member("resources"), pv::PathSegment::element(0)}, 2);
    if (!pv::account_paint_resource(resource, counter)) {
      state.SkipWithError("accounting refused");
      return;
    }
    allocations = scope.allocations();
    benchmark::DoNotOptimize(counter.byte_total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * resource.data_base64.size()));
  state.counters["resource_MB"] = static_cast<double>(resource.data_base64.size()) / 1e6;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_PaintResourceAccounting)->Arg(3300000)->Arg(33000000)->Unit(benchmark::kMillisecond);

}  // namespace
