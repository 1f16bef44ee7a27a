// The native geometry painters: mixed sheets of lines, rectangles, ellipses, arcs, polygons,
// decorated polylines, wires and junction dots drawn record by record into documents that close
// at the 50,000-command budget, against pushing the same commands, built beforehand, into a
// sink; then a polygon of the largest vertex count a record holds and a long wire under many
// mask rectangles. Time per record and heap should grow in step with the records.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "allocation_tracking.hpp"
#include "peak_memory.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source_arc_bounds_native/native_arc_bounds.hpp"
#include "schematic/source_junction_native/native_junction.hpp"
#include "schematic/source_nontext_native/native_lines.hpp"
#include "schematic/source_nontext_native/native_shapes.hpp"
#include "schematic/source_polygon_native/native_polygon.hpp"
#include "schematic/source_polyline_decorated_native/decorated_polyline.hpp"
#include "schematic/source_wire_mask_native/native_wire_mask.hpp"
#include "platform/forward_error.hpp"

namespace {

namespace ir = norvex::schematic::paint_ir;
namespace sch = norvex::sch;
namespace nsch = norvex::schematic;
using V = sch::SchRecordVariant;

// A coordinate is a pair of numbers; the second one is left at zero here, while the polygon of
// most vertices below sets it too.
sch::SchPoint unit_point(std::int64_t x, std::int64_t y) { return {{x, 0}, {y, 0}}; }

// Record i of a mixed sheet, placed on a grid so that the sheets stay inside the coordinates
// the records hold.
sch::SchRecord mixed_record(std::size_t i) {
  // The grid is 700 by 700 with a step of 10, so x and y end at 6,990. Record 1,234 lands at x
  // 5,340, y 10 and is an ellipse, since 1,234 % 8 is 2. After 490,000 records the grid starts
  // again, and as that number is divisible by 8, record 490,000 equals record 0. The run of
  // 1,000,000 therefore draws over earlier positions.
  const auto x = static_cast<std::int64_t>(i % 700) * 10;
  const auto y = static_cast<std::int64_t>((i / 700) % 700) * 10;
  switch (i % 8) {
    case 0: {
      sch::LineRecord line;
      line.graphical.location = unit_point(x, y);
      line.corner = unit_point(x + 5, y + 3);
      line.line_width = 1;
      return sch::SchRecord::make<V::Line>(line);
    }
    case 1: {
      sch::RectangleRecord rect;
      rect.graphical.location = unit_point(x, y);
      rect.corner = unit_point(x + 6, y + 4);
      rect.is_solid = true;
      return sch::SchRecord::make<V::Rectangle>(rect);
    }
    case 2: {
      sch::EllipseRecord ellipse;
      ellipse.graphical.location = unit_point(x, y);
      ellipse.radius = {3, 0};
      ellipse.secondary_radius = {2, 0};
      return sch::SchRecord::make<V::Ellipse>(ellipse);
    }
    case 3: {
      sch::ArcRecord arc;
      arc.graphical.location = unit_point(x, y);
      arc.radius = {3, 0};
      arc.start_angle.value = 30;
      arc.end_angle.value = 200;
      return sch::SchRecord::make<V::Arc>(arc);
    }
    case 4: {
      sch::PolygonRecord polygon;
      // The first vertex is repeated at the end, so this is a triangle stored with four vertices.
      polygon.shape.vertices = {unit_point(x, y), unit_point(x + 4, y), unit_point(x + 4, y + 4), unit_point(x, y)};
      polygon.is_solid = true;
      return sch::SchRecord::make<V::Polygon>(polygon);
    }
    case 5: {
      sch::PolylineRecord polyline;
      polyline.shape.vertices = {unit_point(x, y), unit_point(x + 3, y + 1), unit_point(x + 6, y)};
      polyline.end_line_shape = 2;
      return sch::SchRecord::make<V::Polyline>(polyline);
    }
    case 6: {
      sch::WireData wire;
      wire.vertices = {unit_point(x, y), unit_point(x + 5, y), unit_point(x + 5, y + 5)};
      return sch::SchRecord::make<V::Wire>(wire);
    }
    // The remainder 7. Each of the eight kinds makes up one eighth of a sheet; a new kind needs a
    // new divisor in the switch and a case in paint_mixed().
    default: {
      sch::JunctionRecord junction;
      junction.graphical.location = unit_point(x, y);
      return sch::SchRecord::make<V::Junction>(junction);
    }
  }
}

// Sends a record to the painter of its kind and hands back the painter's error unchanged. The slot
// is the record's index in the run.
nsch::SourceRenderResult<void> paint_mixed(std::uint64_t slot, const sch::SchRecord& record,
                                           const nsch::NativeShapeFrame& frame, nsch::PaintSink& sink) {
  switch (record.variant()) {
    // Dereferencing get_if is valid because the switch has just matched the variant; the other
    // cases rely on the same.
    case V::Line: return nsch::paint_native_line_record(slot, *record.get_if<V::Line>(), frame, 0x800000, sink);
    case V::Rectangle:
    case V::Ellipse: return nsch::paint_native_shape(slot, record, frame, sink, 0x800000, 0xB0FFFF);
    case V::Arc: {
      // The arc painter takes bounds that have to be prepared from the same record beforehand, and
      // a failure there is passed on before anything is painted.
      auto bounds = nsch::prepare_arc_bounds(slot, record);
      if (!bounds) return norvex::platform::forward_error(bounds);
      return nsch::paint_native_arc(slot, record, frame, sink, 0x800000, *bounds);
    }
    case V::Polygon:
      return nsch::paint_native_polygon(slot, *record.get_if<V::Polygon>(), frame, 0x800000, 0xB0FFFF, sink);
    case V::Polyline: return nsch::paint_decorated_polyline(slot, *record.get_if<V::Polyline>(), frame, 0x800000, sink);
    case V::Wire: return nsch::emit_connection_body_line(slot, record, frame, sink, 0x800000);
    // Stands for junctions, the one kind of mixed_record() without a case of its own. A kind added
    // there but not here would be drawn as a dot instead of being refused.
    default: return nsch::paint_junction_dot(slot, frame, {0, 0}, 100000, 0x000080, sink);
  }
}

// Returns a sink with its header set and the root group open. A caller that finishes the document
// must end that root group after its own groups.
nsch::PaintSink fresh_document() {
  ir::PaintIrDocument header;
  header.viewport_mil = ir::NumberList{0, 0, 11000, 8500};
  nsch::PaintSink sink = *nsch::PaintSink::set_header(header);
  (void)sink.begin_group(ir::PaintGroupKind::Root, ir::PaintPass::Ordinary, std::nullopt);
  return sink;
}

// Room left for one more record of at most this many commands, its group and the root's close;
// a document also holds at most 10,000 group identities, one per record here.
constexpr std::uint64_t kDocumentCommands = 50000;
constexpr std::uint64_t kRecordRoom = 16;
constexpr std::uint64_t kDocumentGroups = 10000 - 2;

// Asked after a record is complete, so a true answer means the next record might not fit. With
// 49,983 commands there is still room, with 49,984 the sum reaches 50,000 and the document is
// closed. The group limit works the same way, at 9,998.
bool document_full(const nsch::PaintSink& sink) {
  return sink.command_count() + kRecordRoom >= kDocumentCommands || sink.totals().group_occurrences >= kDocumentGroups;
}

// A pushed command with the cost it was pushed with.
struct PrebuiltCommand {
  ir::PaintCommand command;
  // Left empty by draw_mixed() and filled in by BM_NativeGeometryPrebuiltPush before its timing
  // starts.
  nsch::PaintCost cost;
  // Set on the first command of a record, which is where the prebuilt run opens a new group. A
  // record that drew nothing leaves no entry and so gets no group there.
  bool starts_record = false;
};

// The totals of one run. An empty refusal means that all records were drawn; otherwise it holds
// the first error, and the totals stop there.
struct MixedRun {
  std::size_t documents = 0;
  std::size_t commands = 0;
  std::string refusal;
};

// Draws every record in its own source group, closing a document before the budget is reached;
// with `recorded`, keeps every drawing command for the prebuilt run.
MixedRun draw_mixed(const std::vector<sch::SchRecord>& records, std::vector<std::vector<PrebuiltCommand>>* recorded) {
  const nsch::NativeShapeFrame frame = nsch::NativeShapeFrame::standard();
  MixedRun run;
  // Empty between documents. The next one is opened when a record needs it, so a last record that
  // fills its document does not leave an empty one behind.
  std::optional<nsch::PaintSink> sink;
  std::size_t first_kept = 0;
  // Ends the root group and finishes the document. The command count is read before
  // finish_document, which consumes the sink; the reset then makes the next record start a new
  // document.
  const auto close = [&] {
    (void)sink->end_group();
    run.commands += sink->command_count();
    ++run.documents;
    auto finished = std::move(*sink).finish_document({});
    // An error met earlier is kept, as it is the cause and this one may just follow from it.
    if (!finished && run.refusal.empty()) run.refusal = finished.error().message();
    sink.reset();
  };
  for (std::size_t i = 0; i < records.size() && run.refusal.empty(); ++i) {
    if (!sink) {
      sink.emplace(fresh_document());
      // One list per document, so the prebuilt run can split its commands over sinks at the same
      // places.
      if (recorded) recorded->emplace_back();
    }
    if (auto opened = sink->begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, std::nullopt); !opened) {
      run.refusal = "record " + std::to_string(i) + ": " + opened.error().message();
      // The source group was not opened, so there is none to end, and the close after the loop
      // finds just the root group open.
      break;
    }
    // Taken after the group was opened, so the command that begins the group is not recorded.
    first_kept = sink->command_count();
    // A refusal does not leave the loop at once: the group is still ended below, which keeps the
    // groups balanced for close(), and the loop condition then stops the run.
    if (auto painted = paint_mixed(i, records[i], frame, *sink); !painted) {
      run.refusal = "record " + std::to_string(i) + ": " + painted.error().message();
    }
    if (recorded) {
      // Copies what the painter added, before the group is ended. If the count was 2 before
      // painting and is 5 after it, commands 2, 3 and 4 are kept and command 2 is marked as the
      // start of the record.
      for (std::size_t c = first_kept; c < sink->command_count(); ++c) {
        recorded->back().push_back({sink->commands()[c], {}, c == first_kept});
      }
    }
    if (auto ended = sink->end_group(); !ended && run.refusal.empty()) run.refusal = ended.error().message();
    // Checked between records, so a record is not split over two documents.
    if (document_full(*sink)) close();
  }
  // The last document, unless its last record has just filled and closed it. With no records at
  // all there is no sink and no document.
  if (sink) close();
  return run;
}

void report(benchmark::State& state, std::uint64_t allocations, std::uint64_t peak_heap, const MixedRun& run) {
  state.counters["records"] = static_cast<double>(state.range(0));
  state.counters["documents"] = static_cast<double>(run.documents);
  state.counters["commands"] = static_cast<double>(run.commands);
  // The two flags give elapsed time divided by records drawn, in seconds: 100,000 records in 50 ms
  // come out as 5e-07, which is 500 ns.
  state.counters["ns_per_record"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_rss_kib()) / 1024.0;
}

std::vector<sch::SchRecord> mixed_records(std::size_t n) {
  std::vector<sch::SchRecord> records;
  records.reserve(n);
  for (std::size_t i = 0; i < n; ++i) records.push_back(mixed_record(i));
  return records;
}

// The records are built before the loop, and passing no list keeps the copying of commands out of
// the timing. Both sizes should show about the same time per record.
void BM_NativeGeometryMixedRecords(benchmark::State& state) {
  const std::vector<sch::SchRecord> records = mixed_records(static_cast<std::size_t>(state.range(0)));
  std::uint64_t allocations = 0, peak_heap = 0;
  MixedRun run;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    run = draw_mixed(records, nullptr);
    if (!run.refusal.empty()) {
      state.SkipWithError(run.refusal.c_str());
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  report(state, allocations, peak_heap, run);
}
BENCHMARK(BM_NativeGeometryMixedRecords)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same drawing commands, built beforehand, pushed into sinks with the same groups: what the
// painters add over the sink itself.
void BM_NativeGeometryPrebuiltPush(benchmark::State& state) {
  const std::vector<sch::SchRecord> records = mixed_records(static_cast<std::size_t>(state.range(0)));
  std::vector<std::vector<PrebuiltCommand>> prebuilt;
  // An untimed run of the painters that supplies the commands, and the document and command totals
  // reported at the end.
  MixedRun run = draw_mixed(records, &prebuilt);
  if (!run.refusal.empty()) {
    state.SkipWithError(run.refusal.c_str());
    return;
  }
  // Each command's own cost, from the same cost functions the painters use.
  for (auto& document : prebuilt) {
    for (PrebuiltCommand& entry : document) {
      // Recorded commands do not carry their cost, so it is worked out by kind: first the cost of
      // the stroke or fill, then that of the command with it. A kind without a branch here is
      // refused and skips the benchmark, so a painter that starts to emit another kind needs a
      // branch as well.
      const auto cost = std::visit(
          [](const auto& c) -> nsch::SourceRenderResult<nsch::PaintCost> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ir::DrawLines>) {
              auto style = nsch::stroke_cost(c.stroke);
              if (!style) return style;
              return nsch::draw_lines_cost(c.points_mil.size(), *style, c.source, {});
            } else if constexpr (std::is_same_v<T, ir::DrawArc>) {
              auto style = nsch::stroke_cost(c.stroke);
              if (!style) return style;
              return nsch::draw_arc_cost(*style, c.source, {});
            } else if constexpr (std::is_same_v<T, ir::DrawPolygons>) {
              auto style = nsch::filled_paint_cost(c.paint);
              if (!style) return style;
              return nsch::draw_polygons_cost(c.figures_mil.at(0).size(), *style, c.source, {});
            } else if constexpr (std::is_same_v<T, ir::DrawRoundedRectangle>) {
              auto style = nsch::paint_cost(c.paint);
              if (!style) return style;
              return nsch::draw_rounded_rectangle_cost(*style, c.source, {});
            } else {
              return std::unexpected(nsch::SourceRenderError{nsch::SourceRenderError::InvalidSource{"unexpected"}});
            }
          },
          entry.command.kind);
      if (!cost) {
        state.SkipWithError("prebuilt cost refused");
        return;
      }
      entry.cost = *cost;
    }
  }
  std::uint64_t allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // One sink per recorded document, so the groups and the commands are spread as they were in
    // the painters' run.
    for (const auto& document : prebuilt) {
      nsch::PaintSink sink = fresh_document();
      // The groups as the painters had them: one source group per record.
      bool open = false;
      for (const PrebuiltCommand& entry : document) {
        // A marked command ends the group of the record before it, if there is one, and begins its
        // own.
        if (entry.starts_record) {
          if (open) (void)sink.end_group();
          (void)sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, std::nullopt);
          open = true;
        }
        if (auto pushed = sink.push_drawing_command(entry.command, entry.cost); !pushed) {
          state.SkipWithError(pushed.error().message().c_str());
          return;
        }
      }
      // The last record has no successor to end its group. The root group that fresh_document()
      // opened is ended after it, and then the document can be finished.
      if (open) (void)sink.end_group();
      (void)sink.end_group();
      benchmark::DoNotOptimize(std::move(sink).finish_document({}));
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  report(state, allocations, peak_heap, run);
}
BENCHMARK(BM_NativeGeometryPrebuiltPush)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_NativeSolidPolygonOfMostVertices(benchmark::State& state) {
  sch::PolygonRecord polygon;
  // Vertex 12,345 gets x {345, 86415} and y {12, 0}: x starts again after 1,000 vertices while y
  // goes up by one, and the factor 7 varies the second part of x, kept below 100,000.
  for (std::int64_t i = 0; i < 32817; ++i) {
    polygon.shape.vertices.push_back({{i % 1000, (i * 7) % 100000}, {i / 1000, 0}});
  }
  polygon.is_solid = true;
  const nsch::NativeShapeFrame frame = nsch::NativeShapeFrame::standard();
  std::uint64_t allocations = 0, peak_heap = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    // A new sink for each iteration, as commands pile up in a sink. It is dropped with its groups
    // open, so finishing a document is not part of this measurement.
    nsch::PaintSink sink = fresh_document();
    (void)sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, std::nullopt);
    if (auto painted = nsch::paint_native_polygon(0, polygon, frame, 0, 0xFFFFFF, sink); !painted) {
      state.SkipWithError(painted.error().message().c_str());
      return;
    }
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
    benchmark::DoNotOptimize(sink.command_count());
  }
  // Written out by hand, so it has to follow the loop bound above.
  state.counters["vertices"] = 32817;
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
}
BENCHMARK(BM_NativeSolidPolygonOfMostVertices)->Unit(benchmark::kMillisecond);

void BM_NativeWireUnderManyMasks(benchmark::State& state) {
  sch::WireData wire;
  // The bound is inclusive: 10,001 vertices make 10,000 segments. Vertex 4,321 is at x 321, y 2 ×
  // 10 + 1 = 21. Odd vertices lie one unit higher, so no two neighbouring segments fall on one
  // line, and after 2,000 vertices the wire goes back to x 0, ten units up.
  for (std::int64_t i = 0; i <= 10000; ++i) wire.vertices.push_back(unit_point(i % 2000, i / 2000 * 10 + (i % 2)));
  std::vector<nsch::NativeMaskRect> masks;
  // Ten rows of 100 rectangles that do not overlap. Mask 250 has x 100,000,000 and y 2,000,000 and
  // covers 100,000,000 to 101,000,000 by 1,900,000 to 2,600,000. The largest x is 199,000,000,
  // well within 32 bits.
  for (std::int32_t m = 0; m < 1000; ++m) {
    const std::int32_t x = (m % 100) * 2000000;
    const std::int32_t y = (m / 100) * 1000000;
    masks.push_back({x, y - 100000, x + 1000000, y + 600000});
  }
  const nsch::NativeShapeFrame frame = nsch::NativeShapeFrame::standard();
  std::uint64_t allocations = 0, peak_heap = 0;
  std::size_t runs = 0;
  for (auto _ : state) {
    const norvex::bench::AllocationScope scope;
    nsch::PaintSink sink = fresh_document();
    (void)sink.begin_group(ir::PaintGroupKind::Source, ir::PaintPass::Ordinary, std::nullopt);
    if (auto painted = nsch::paint_masked_wire(0, wire, frame, masks, std::nullopt, {0x800000, 0x808080}, sink); !painted) {
      state.SkipWithError(painted.error().message().c_str());
      return;
    }
    // Leaves out the two commands that began the root and the source group. It is counted while
    // both are still open, so no ending of a group is included.
    runs = sink.command_count() - 2;
    allocations = scope.allocations();
    peak_heap = scope.peak_bytes();
  }
  state.counters["segments"] = 10000;
  state.counters["masks"] = 1000;
  state.counters["runs"] = static_cast<double>(runs);
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak_heap) / (1024.0 * 1024.0);
}
BENCHMARK(BM_NativeWireUnderManyMasks)->Unit(benchmark::kMillisecond);

}  // namespace
