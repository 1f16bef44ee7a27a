/*
 * Turns native integer shapes into single drawing commands and prices them for the sink. Each
 * emitter works out a cost, then gives the sink that cost with a builder that makes the command.
 * Segments and circles map their coordinates inside the builder, whereas polygons map first
 * because their cost depends on the mapped points. The cost helpers are shared with painters that
 * test a larger shape up front, so a helper and its emitter must price the same command.
 */
#include "schematic/painters/source_nontext_native/native_emitters.hpp"

#include <array>
#include <utility>

#include "core/checked_reserve.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

paint_ir::NumberList mil_pair(const MilPoint& point) { return {point.x, point.y}; }

// Uses the checked mapping, so a point the frame rejects becomes an error carrying the slot
// instead of a command.
SourceRenderResult<MilPoint> map_emitter_point(const ShapeEmitterContext& context, NativeIntPoint point) {
  return context.frame.map_point_mil(context.slot, static_cast<double>(point.x), static_cast<double>(point.y));
}

paint_ir::PaintCommand rounded_rect_command(const MilRoundedRect& rect, const paint_ir::Paint& paint,
                                            const PaintSink& sink) {
  return paint_ir::PaintCommand{
      paint_ir::DrawRoundedRectangle{
          {rect.min_x, rect.min_y, rect.max_x, rect.max_y}, rect.radius_x, rect.radius_y, paint, sink.current_group_source()},
      {}};
}

}  // namespace

SourceRenderResult<paint_ir::Stroke> class_pen_stroke(std::uint64_t slot, const NativeShapeFrame& frame,
                                                      std::string color_text, std::int64_t width_class,
                                                      std::int64_t line_style) {
  // The width is mapped before the stroke is built, since this is the step that can fail.
  // native_line_stroke then supplies the base stroke, and the two mapped widths and the frame's
  // divisor overwrite its values.
  auto widths = frame.map_pen_width(slot, wire_pen_width(width_class));
  if (!widths) return platform::forward_error(widths);
  paint_ir::Stroke stroke = native_line_stroke(std::move(color_text), width_class, line_style);
  stroke.transformed_width_mil = widths->transformed_width_mil;
  stroke.realized_width_mil = widths->realized_width_mil;
  stroke.device_pixels_per_mil = frame.divisor;
  return stroke;
}

paint_ir::PolygonFill native_color_fill(std::uint32_t color) {
  return paint_ir::PolygonFill{solid_brush(native_color_to_rgba_hex(color)), paint_ir::PaintFillRule::Alternate};
}

// Priced for exactly two points, matching the DrawLines that emit_native_segment builds; a change
// to one needs the same change in the other.
SourceRenderResult<PaintCost> segment_cost(const paint_ir::Stroke& stroke, const PaintSink& sink) {
  auto style = stroke_cost(stroke);
  if (!style) return style;
  return draw_lines_cost(2, *style, sink.current_group_source(), {});
}

SourceRenderResult<PaintCost> polygon_paint_cost(std::uint64_t points, const paint_ir::FilledPaint& paint,
                                                 const PaintSink& sink) {
  return polygons_command_cost(points, paint, sink);
}

SourceRenderResult<PaintCost> rounded_rect_paint_cost(const paint_ir::Paint& paint, const PaintSink& sink) {
  auto style = paint_cost(paint);
  if (!style) return style;
  return draw_rounded_rectangle_cost(*style, sink.current_group_source(), {});
}

// For a circle `points` is ignored. Both costs are computed before either is checked, and when
// both fail the fill's error is the one returned.
SourceRenderResult<PaintCost> filled_shape_cost(const paint_ir::Stroke& stroke, std::uint32_t color,
                                                std::uint64_t points, bool circle, const PaintSink& sink) {
  const paint_ir::PolygonFill fill_paint = native_color_fill(color);
  auto fill = circle ? rounded_rect_paint_cost(paint_ir::FillPaint{fill_paint.brush}, sink)
                     : polygon_paint_cost(points, fill_paint, sink);
  auto outline = circle ? rounded_rect_paint_cost(paint_ir::StrokePaint{stroke}, sink)
                        : polygon_paint_cost(points, paint_ir::StrokePaint{stroke}, sink);
  if (!fill) return fill;
  if (!outline) return outline;
  return add_geometry_cost(*fill, *outline);
}

SourceRenderResult<void> emit_native_segment(const ShapeEmitterContext& context, NativeIntPoint from, NativeIntPoint to) {
  auto cost = segment_cost(context.stroke, context.sink);
  if (!cost) return platform::forward_error(cost);
  // The return type is spelled out because the builder returns either an error or a command, two
  // types a lambda cannot deduce together.
  return context.sink.emit(*cost, [&]() -> SourceRenderResult<paint_ir::PaintCommand> {
    auto a = map_emitter_point(context, from);
    if (!a) return platform::forward_error(a);
    auto b = map_emitter_point(context, to);
    if (!b) return platform::forward_error(b);
    return paint_ir::PaintCommand{
        paint_ir::DrawLines{{mil_pair(*a), mil_pair(*b)}, context.stroke, context.sink.current_group_source()}, {}};
  });
}

SourceRenderResult<void> emit_native_circle(const ShapeEmitterContext& context, NativeIntPoint centre,
                                            std::int32_t radius, const paint_ir::Paint& paint) {
  auto cost = rounded_rect_paint_cost(paint, context.sink);
  if (!cost) return platform::forward_error(cost);
  return context.sink.emit(*cost, [&]() -> SourceRenderResult<paint_ir::PaintCommand> {
    const double r = radius;
    // The one radius serves as both extents and both corner radii, which makes the rounded
    // rectangle a circle. Radius 0 is accepted and collapses it to a point.
    auto rect = context.frame.map_rounded_rect(context.slot, centre.x, centre.y, r, r, r, r);
    if (!rect) return platform::forward_error(rect);
    return rounded_rect_command(*rect, paint, context.sink);
  });
}

std::size_t native_figure_point_count(std::span<const MilPoint> points) {
  const std::size_t n = points.size();
  if (n == 0) return 0;
  // Holds pointers into `points` to the first three distinct values. The search stops at three, as
  // a higher count would not change the result.
  std::array<const MilPoint*, 3> found{};
  std::size_t distinct = 0;
  for (const MilPoint& point : points) {
    if (distinct == 3) break;
    bool seen = false;
    for (std::size_t i = 0; i < distinct; ++i) seen = seen || *found[i] == point;
    if (!seen) found[distinct++] = &point;
  }
  std::size_t k = n;
  // With a, b, c, a, a, a, a there are three distinct points, so all trailing copies of a go and 3
  // remain. With a, b, a, a there are two, so one copy goes and 3 remain as well. A figure such as
  // a, b, c, b does not end on its first point and keeps all 4.
  if (distinct == 3) {
    while (k > 1 && points[k - 1] == points[0]) --k;
  } else if (n > 1 && points[n - 1] == points[0]) {
    k = n - 1;
  }
  return k;
}

SourceRenderResult<void> emit_native_polygon(const ShapeEmitterContext& context, std::span<const NativeIntPoint> points,
                                             const paint_ir::FilledPaint& paint) {
  // The limit guards the fixed array below: an eighth point would be written past its end.
  if (points.size() > kMaxEmitterPoints) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{"native shape point count differs"}});
  }
  std::array<MilPoint, kMaxEmitterPoints> mapped{};
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto point = map_emitter_point(context, points[i]);
    if (!point) return platform::forward_error(point);
    mapped[i] = *point;
  }
  // Repeats are counted on mapped points, not native ones, so the count fits the coordinates that
  // are written out. The cost is then taken for k points, the number the builder pushes.
  const std::size_t k = native_figure_point_count(std::span<const MilPoint>(mapped.data(), points.size()));
  auto cost = polygon_paint_cost(k, paint, context.sink);
  if (!cost) return platform::forward_error(cost);
  // The builder borrows `mapped` and `k` from this frame, so it has to run before emit returns.
  return context.sink.emit(*cost, [&] {
    paint_ir::PointList figure;
    core::reserve_bounded(figure, k);
    for (std::size_t i = 0; i < k; ++i) figure.push_back(mil_pair(mapped[i]));
    return paint_ir::PaintCommand{
        paint_ir::DrawPolygons{{std::move(figure)}, paint, context.sink.current_group_source()}, {}};
  });
}

// The rectangle is already in mils, so no frame or slot is needed and the builder has no mapping
// that could fail.
SourceRenderResult<void> emit_native_rounded_rect(PaintSink& sink, const MilRoundedRect& rect, const paint_ir::Paint& paint) {
  auto cost = rounded_rect_paint_cost(paint, sink);
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&] { return rounded_rect_command(rect, paint, sink); });
}

}  // namespace norvex::schematic
