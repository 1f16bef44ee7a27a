// The paint sink and the checks of a finished drawing-command document: building documents of
// mixed commands (nested groups, a checkpoint and a rollback per leaf) through the sink,
// validating them, and counting their canonical size against writing their commands with the
// JSON writer; then the canonical count of large image resources. Time, heap and allocations
// should grow in step with the commands and the resource bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "allocation_tracking.hpp"
#include "design/json_documents.hpp"
#include "prepared_graphics/paint_command.hpp"
#include "peak_memory.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/document/paint_validation/accounting/paint_accounting.hpp"
#include "schematic/document/paint_validation/document/document_validation.hpp"
#include "schematic/document/paint_validation/identity/source_identity.hpp"

namespace {

namespace ir = norvex::schematic::paint_ir;
namespace pv = norvex::schematic::paint_validation;
using norvex::schematic::PaintCost;
using norvex::schematic::PaintSink;

// The realized width is one divided by the pixels per mil, so the line is exactly one device pixel
// wide whatever value the scale has. Every line in the document shares this one stroke, which lets
// its cost be worked out once.
ir::Stroke bench_stroke() {
  ir::Stroke s;
  s.color = "#102030ff";
  s.device_pixels_per_mil = pv::kStrokeScale;
  s.realized_width_mil = 1.0 / pv::kStrokeScale;
  s.miter_limit = 1000;
  s.line_join = ir::LineJoin::Round;
  return s;
}

// Each source object is a wire leaf holding a child of plain lines, then a line and a text of
// its own; an empty leaf rolled back sits beside it. Enough plain lines per object keep its
// group occurrences and source key (three identities for 21 commands) and its UTF-16 units
// inside the fixed budgets at 50,000 commands.
constexpr int kPlainLines = 15;
// Opening and closing the wire leaf, opening and closing its child, the leaf's own line and its
// text make the 6 beside the plain lines; the 2 outside the product opens and closes the group.
// That gives 8 * (15 + 6) + 2 = 170 commands. A change to what the loop in build_document pushes
// must be carried over here, or its size limit no longer holds.
constexpr int kObjectsPerGroup = 8;
constexpr std::int64_t kCommandsPerGroup = kObjectsPerGroup * (kPlainLines + 6) + 2;

// At most `commands` commands, and fewer by less than one group of objects. Gives the sink's
// first refusal as its message.
std::expected<ir::PaintIrDocument, std::string> build_document(std::int64_t commands) {
  // Holds the first refusal only. Each call on the sink goes through step, and the ok chains stop
  // at the first false, so a false ok means this is set and the message after the loop can read
  // it.
  std::optional<norvex::schematic::SourceRenderError> refused;
  const auto step = [&refused](auto&& result) {
    if (!result && !refused) refused = result.error();
    return result.has_value();
  };
  ir::PaintIrDocument header;
  header.viewport_mil = ir::NumberList{0, 0, 11000, 8500};
  auto created = PaintSink::set_header(header);
  if (!created) return std::unexpected(created.error().message());
  PaintSink sink = std::move(*created);
  bool ok = step(sink.begin_group(ir::PaintGroupKind::Root, ir::PaintPass::Ordinary, std::nullopt)) &&
            step(sink.begin_group(ir::PaintGroupKind::Document, ir::PaintPass::Ordinary, std::nullopt));
  const ir::Stroke stroke = bench_stroke();
  const PaintCost stroke_style = *norvex::schematic::stroke_cost(stroke);
  // Runs on across groups, so each locator, unique id and text in the document gets its own
  // number.
  std::int64_t object = 0;
  // The document's own group and the root close after the last group of objects.
  while (ok && static_cast<std::int64_t>(sink.command_count()) + kCommandsPerGroup + 2 <= commands) {
    ok = step(sink.begin_group(ir::PaintGroupKind::DocumentItems, ir::PaintPass::Ordinary, std::nullopt));
    for (int i = 0; ok && i < kObjectsPerGroup; ++i, ++object) {
      // Taken before the group is begun, so that closing the leaf can take the group's opening
      // back as well. The rolled back leaf adds nothing to the command count, which is why
      // kCommandsPerGroup leaves it out.
      const auto empty = sink.checkpoint();
      ir::PaintSource arc;
      arc.locator = ir::SourceOrdinalLocator{std::nullopt, ir::PaintRecordKind::Arc, object};
      arc.source_key = *pv::locator_source_key(arc.locator);
      arc.record_kind = ir::PaintRecordKind::Arc;
      ok = step(sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, arc)) &&
           step(sink.close_source_leaf(empty));
      ir::PaintSource wire;
      wire.locator = ir::PersistedUidLocator{std::nullopt, ir::PaintRecordKind::Wire, "W" + std::to_string(object)};
      wire.source_key = *pv::locator_source_key(wire.locator);
      wire.record_kind = ir::PaintRecordKind::Wire;
      wire.unique_id = "W" + std::to_string(object);
      // This checkpoint belongs to the wire leaf and is handed back at close_source_leaf, after
      // the child group has ended and the leaf's line and text are in.
      const auto leaf = sink.checkpoint();
      ok = ok && step(sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, wire));
      // Objects stand 10 mils apart, a thousand to a row. Object 2351, the last one at 50,000
      // commands, lands at x = 3510 and y = 20.
      const double x = static_cast<double>(object % 1000) * 10;
      const double y = static_cast<double>(object / 1000) * 10;
      // Read while the wire leaf is the innermost open group, before the child without a source
      // begins. The leaf's line and text both carry this shared source.
      const ir::SharedPaintSource source = sink.current_group_source();
      // The cost given with a command has to describe that same command: two points, this stroke
      // and, for this line, the leaf's source.
      const auto line_cost = norvex::schematic::draw_lines_cost(2, stroke_style, source, {});
      // Lines of a child without a source repeat no source link.
      const auto plain_cost = norvex::schematic::draw_lines_cost(2, stroke_style, std::nullopt, {});
      // Both costs are checked here, ahead of the pushes that dereference them. The plain cost is
      // computed once and serves all 15 lines of the child.
      ok = ok && step(line_cost) && step(plain_cost) &&
           step(sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, std::nullopt));
      for (int k = 0; ok && k < kPlainLines; ++k) {
        ok = step(sink.push_drawing_command(
            {ir::DrawLines{{{x, y + k}, {x + 7.5, y + k}}, stroke, std::nullopt}, {}}, *plain_cost));
      }
      ok = ok && step(sink.end_group());
      ok = ok && step(sink.push_drawing_command(
                     {ir::DrawLines{{{x, y}, {x + 7.5, y + 2.5}}, stroke, source}, {}}, *line_cost));
      ir::DrawText text;
      text.anchor_mil = {x, y};
      text.text = "N" + std::to_string(object);
      text.font.family = "Sans";
      text.font.size_mil = 100;
      text.brush = ir::SolidBrush{"#000000ff", {}};
      text.source = source;
      // The style cost starts from the brush and gains the UTF-16 units of the text and of the
      // font, so it depends on the object's number: "N7" adds 2 units for its text, "N2351" adds
      // 5.
      PaintCost style = *norvex::schematic::brush_cost(text.brush);
      style.utf16_units += norvex::schematic::utf16_len(text.text) + norvex::schematic::font_cost(text.font)->utf16_units;
      style.style_elements += 1;
      const auto text_cost = norvex::schematic::draw_text_cost(style, source, {});
      // The text is moved into its command, so its cost must be complete before this push.
      ok = ok && step(text_cost) && step(sink.push_drawing_command({std::move(text), {}}, *text_cost)) &&
           step(sink.close_source_leaf(leaf));
    }
    ok = ok && step(sink.end_group());
  }
  // Ends the document's group and then the root, the two commands the loop kept room for.
  ok = ok && step(sink.end_group()) && step(sink.end_group());
  if (!ok) {
    return std::unexpected(fmt::format("{} after {} commands", refused->message(), sink.command_count()));
  }
  // Finishing consumes the sink, so nothing may be read from it afterwards; the failure message
  // above still takes its command count from the live sink.
  auto finished = std::move(sink).finish_document({});
  if (!finished) return std::unexpected(finished.error().message());
  return std::move(*finished);
}

// The callers overwrite their figures in every iteration, so what arrives here describes the last
// one and is not a sum.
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
    // The scope opens before the build, so the figures cover building and validating together.
    // They are read before the document is destroyed; its destruction still falls within the timed
    // iteration.
    const norvex::bench::AllocationScope scope;
    auto built = build_document(state.range(0));
    if (!built) {
      state.SkipWithError(built.error().c_str());
      return;
    }
    const ir::PaintIrDocument& document = *built;
    if (auto valid = pv::validate_paint_ir_document(document, pv::PaintResourceIndex(document.resources)); !valid) {
      state.SkipWithError(norvex::schematic::validation_render_error(std::move(valid.error())).message().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    // The real length of the document is reported, which stays below the argument: 4,934 for
    // 5,000.
    commands = document.commands.size();
    benchmark::DoNotOptimize(document);
  }
  report(state, allocations, peak_heap, commands);
}
BENCHMARK(BM_PaintSinkBuildAndValidate)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PaintDocumentAccounting(benchmark::State& state) {
  // Built once outside the loop, so neither the time nor the allocations of the count include the
  // sink's work.
  auto built = build_document(state.range(0));
  if (!built) {
    state.SkipWithError(built.error().c_str());
    return;
  }
  const ir::PaintIrDocument& document = *built;
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // A new counter for each iteration keeps byte_total at the size of one document, which is then
    // multiplied by the iterations for the throughput.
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
  auto built = build_document(state.range(0));
  if (!built) {
    state.SkipWithError(built.error().c_str());
    return;
  }
  const ir::PaintIrDocument& document = *built;
  std::uint64_t allocations = 0;
  std::uint64_t peak_heap = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // The buffer starts anew inside the scope, so its growth is part of the allocations and of the
    // peak heap.
    auto buffer = norvex::design::internal::json_output::JsonByteVec::growable();
    // Commands are written back to back, and the loop adds no array brackets or commas. The bytes
    // are therefore the sum of the commands' own texts, without the document's header.
    for (const ir::PaintCommand& command : document.commands) {
      if (!norvex::design::internal::json_output::write_json(buffer, command)) {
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
  // The text is sized by the argument alone and filled before timing starts. Both arguments are
  // multiples of four, as base64 text without padding needs.
  resource.data_base64.assign(static_cast<std::size_t>(state.range(0)), 'A');
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // The counter starts at the path of the first element of the resources, since the resource is
    // counted here without a document around it.
    pv::CanonicalSizeCounter counter({pv::PathSegment::member("resources"), pv::PathSegment::element(0)}, 2);
    if (!pv::account_paint_resource(resource, counter)) {
      state.SkipWithError("accounting refused");
      return;
    }
    allocations = scope.allocations();
    benchmark::DoNotOptimize(counter.byte_total);
  }
  // Throughput is measured over the base64 text only, not over the counted total. The size counter
  // beside it uses decimal megabytes, 3.3 and 33, while the memory counter uses MiB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * resource.data_base64.size()));
  state.counters["resource_MB"] = static_cast<double>(resource.data_base64.size()) / 1e6;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}
BENCHMARK(BM_PaintResourceAccounting)->Arg(3300000)->Arg(33000000)->Unit(benchmark::kMillisecond);

}  // namespace
