/*
 * Turns a polygon record into paint commands, choosing by vertex count between nothing, one line,
 * and an optional fill followed by an outline. The view overload finds the record and hands it to
 * the record overload, which prepares the paints and tests their joint cost before calling
 * emit_polygon_figure once per paint. Errors are returned as soon as they occur, so a step runs
 * only if those before it succeeded.
 */
#include "schematic/painters/source_polygon_native/native_polygon.hpp"

#include <array>
#include <optional>
#include <utility>

#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

SourceRenderResult<void> emit_polygon_figure(std::uint64_t slot, const NativeShapeFrame& frame,
                                             std::span<const NativePoint> vertices, const paint_ir::FilledPaint& paint,
                                             PaintSink& sink) {
  // This first cost uses the raw vertex count, so an oversized list is turned away before
  // map_native_points does work for each point.
  auto cost = polygons_command_cost(vertices.size(), paint, sink);
  if (!cost) return platform::forward_error(cost);
  if (auto fits = check_run_cost(sink, *cost); !fits) return fits;
  auto mapped = map_native_points(vertices, frame, slot);
  if (!mapped) return platform::forward_error(mapped);
  auto ring = closed_polygon_points(*std::move(mapped));
  if (!ring) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"native polygon realized ring is invalid"}});
  }
  // The cost is taken again because closing can change the point count: a list that repeats its
  // first vertex at the end goes from 4 points to 3. It must also be read before the callback
  // moves the ring away.
  auto ring_cost = polygons_command_cost(ring->size(), paint, sink);
  if (!ring_cost) return platform::forward_error(ring_cost);
  return sink.emit(*ring_cost, [&] {
    return paint_ir::PaintCommand{paint_ir::DrawPolygons{{*std::move(ring)}, paint, sink.current_group_source()}, {}};
  });
}

SourceRenderResult<void> emit_polygon_edge(std::uint64_t slot, const NativeShapeFrame& frame, const NativePoint& from,
                                           const NativePoint& to, const paint_ir::Stroke& stroke, PaintSink& sink) {
  auto cost = segment_cost(stroke, sink);
  if (!cost) return platform::forward_error(cost);
  // Mapping happens inside the callback, so a frame that cannot map the two ends is reported
  // through the result of emit.
  return sink.emit(*cost, [&]() -> SourceRenderResult<paint_ir::PaintCommand> {
    const std::array<NativePoint, 2> ends = {from, to};
    auto mapped = map_native_points(ends, frame, slot);
    if (!mapped) return platform::forward_error(mapped);
    return paint_ir::PaintCommand{paint_ir::DrawLines{*std::move(mapped), stroke, sink.current_group_source()}, {}};
  });
}

SourceRenderResult<void> paint_native_polygon(std::uint64_t slot, const sch::PolygonRecord& polygon,
                                              const NativeShapeFrame& frame, std::uint32_t outline_color,
                                              std::uint32_t fill_color, PaintSink& sink, bool see_through) {
  const std::span<const NativePoint> vertices = polygon.shape.vertices;
  // This return comes before the stroke is built, so a record with too few vertices succeeds even
  // under a frame that would be refused.
  if (vertices.size() < 2) return {};
  auto stroke = class_pen_stroke(slot, frame, native_color_to_rgba_hex(outline_color), polygon.line_width, 0);
  if (!stroke) return platform::forward_error(stroke);
  if (vertices.size() == 2) return emit_polygon_edge(slot, frame, vertices[0], vertices[1], *stroke, sink);

  std::optional<paint_ir::PolygonFill> fill;
  if (polygon.is_solid) {
    fill = native_color_fill(fill_color);
    if (polygon.transparent && see_through) {
      // The colour has the form "#rrggbbaa", so index 7 is the start of the alpha pair. Hex 7d is
      // 125 of 255, a little under half opaque.
      std::get<paint_ir::SolidBrush>(fill->brush).color.replace(7, 2, "7d");
    }
  }
  // The stroke is moved from here on; the two-vertex branch, which also needs it, has already
  // returned.
  const paint_ir::FilledPaint outline = paint_ir::StrokePaint{*std::move(stroke)};
  auto total = polygons_command_cost(vertices.size(), outline, sink);
  if (!total) return platform::forward_error(total);
  if (fill) {
    auto fill_cost = polygons_command_cost(vertices.size(), *fill, sink);
    if (!fill_cost) return platform::forward_error(fill_cost);
    total = add_geometry_cost(*total, *fill_cost);
    if (!total) return platform::forward_error(total);
  }
  // Testing the sum keeps the figure whole: if the budget held the fill but not the outline,
  // testing one at a time would leave a fill without its border.
  if (auto fits = check_run_cost(sink, *total); !fits) return fits;
  if (fill) {
    if (auto drawn = emit_polygon_figure(slot, frame, vertices, *fill, sink); !drawn) return drawn;
  }
  return emit_polygon_figure(slot, frame, vertices, outline, sink);
}

SourceRenderResult<void> paint_native_polygon(Slot slot, const SourceView& view, std::uint32_t outline_color,
                                              std::uint32_t fill_color, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  // A slot without a record and a record of another kind both end as a null pointer, and so give
  // the same error.
  const sch::PolygonRecord* polygon = record != nullptr ? record->get_if<sch::SchRecordVariant::Polygon>() : nullptr;
  if (polygon == nullptr) return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"polygon source kind differs"}});
  return paint_native_polygon(slot, *polygon, view.frame, outline_color, fill_color, sink,
                              printed_by_later_release(view));
}

}  // namespace norvex::schematic
