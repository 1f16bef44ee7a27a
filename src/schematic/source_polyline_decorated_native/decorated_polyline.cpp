/*
 * Draws a polyline together with the shapes at its two ends. The slot-and-view overload finds the
 * record and passes it to the main painter, which works out both strokes, the end shape size and
 * the outward direction at each end. It then sums the cost of the segments and both end shapes and
 * checks that total against the sink before the first command is emitted. The segments are emitted
 * first, followed by the start shape and the end shape.
 */
#include "schematic/source_polyline_decorated_native/decorated_polyline.hpp"

#include <cmath>

#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/source_nontext_native/line_end_shapes.hpp"
#include "schematic/source_nontext_native/native_emitters.hpp"
#include "schematic/source_nontext_native/native_lines.hpp"
#include "schematic/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

// One end shape: where it sits, the direction in degrees from line_end_direction, and the stored
// shape number.
struct LineEnd {
  NativeIntPoint anchor;
  float angle = 0;
  std::int64_t kind = 0;
};

// Prices one end shape without drawing it, so the total can be checked in advance. An unrecognised
// kind costs nothing and is not an error.
SourceRenderResult<PaintCost> line_end_cost(std::uint64_t slot, const NativeShapeFrame& frame, const LineEnd& end,
                                            std::int32_t unit, const paint_ir::Stroke& stroke, std::uint32_t color,
                                            const PaintSink& sink) {
  switch (static_cast<LineEndKind>(end.kind)) {
    case LineEndKind::OpenArrow:
    case LineEndKind::OpenTail: {
      auto one = segment_cost(stroke, sink);
      if (!one) return one;
      // Kind 1 is charged as two segments, the other open shape as four.
      return scale_paint_cost(*one, end.kind == 1 ? 2 : 4);
    }
    case LineEndKind::Circle:
      return filled_shape_cost(stroke, color, 0, true, sink);
    case LineEndKind::SolidArrow:
    case LineEndKind::SolidTail:
    case LineEndKind::Square: {
      auto placed = place_line_end_points(slot, end.anchor, end.angle, end.kind, unit);
      if (!placed) return platform::forward_error(placed);
      std::array<MilPoint, kMaxEmitterPoints> mapped{};
      for (std::size_t i = 0; i < placed->count; ++i) {
        auto point = frame.map_point_mil(slot, placed->points[i].x, placed->points[i].y);
        if (!point) return platform::forward_error(point);
        mapped[i] = *point;
      }
      // The corners are placed and mapped first because the charge depends on the figure's point
      // count after mapping to mils.
      const std::size_t k = native_figure_point_count(std::span<const MilPoint>(mapped.data(), placed->count));
      return filled_shape_cost(stroke, color, k, false, sink);
    }
    default:
      return PaintCost{};
  }
}

}  // namespace

SourceRenderResult<paint_ir::Stroke> decorated_polyline_stroke(std::uint64_t slot, const NativeShapeFrame& frame,
                                                               std::int64_t width_class, std::int64_t line_style,
                                                               std::uint32_t color) {
  return class_pen_stroke(slot, frame, native_color_to_rgba_hex(color), width_class, line_style);
}

// Angle in degrees of the step from one point to the other, 0 towards larger x and 90 towards
// larger y. Coinciding points give 0. The ex branch also keeps the quotient below from dividing by
// zero.
float line_end_direction(NativeIntPoint from, NativeIntPoint to) {
  const float ex = std::fabs(static_cast<float>(static_cast<float>(from.x) - static_cast<float>(to.x)));
  const float ey = std::fabs(static_cast<float>(static_cast<float>(from.y) - static_cast<float>(to.y)));
  constexpr float kTiny = 0.00001f;
  if (ex < kTiny) {
    if (ey < kTiny) return 0;
    return to.y > from.y ? 90.0f : 270.0f;
  }
  if (ey < kTiny) return to.x > from.x ? 0.0f : 180.0f;
  const double q = static_cast<double>(wrapping_sub_i32(to.y, from.y)) / static_cast<double>(wrapping_sub_i32(to.x, from.x));
  const float t = static_cast<float>(static_cast<double>(static_cast<float>(std::atan(q))) * 57.29577951308232);
  // atan covers only -90 to 90, so the quadrant is restored here: a step of (100, -100) gives -45
  // and becomes 315, and (-100, 100) gives -45 and becomes 135.
  if (to.x > from.x && to.y < from.y) return static_cast<float>(t + 360.0f);
  if (to.x < from.x) return static_cast<float>(t + 180.0f);
  return t;
}

// Needs at least two vertices, since it reads n - 2 unchecked. One repeated final vertex is
// dropped so that the direction comes from a real segment: A, B, B yields A and B. For A, A both
// results are A, and the direction is then 0.
std::pair<NativeIntPoint, NativeIntPoint> last_segment_points(std::span<const NativePoint> vertices) {
  const std::size_t n = vertices.size();
  const NativeIntPoint before_last = native_int_point(vertices[n - 2]);
  const NativeIntPoint last_vertex = native_int_point(vertices[n - 1]);
  const std::size_t k = before_last == last_vertex ? n - 1 : n;
  const NativeIntPoint last = native_int_point(vertices[k - 1]);
  const NativeIntPoint previous = k >= 2 ? native_int_point(vertices[k - 2]) : last;
  return {previous, last};
}

std::int32_t line_end_unit(std::int64_t width_class, std::int64_t shape_size) {
  const std::int64_t pen = wire_pen_width(width_class);
  // The size steps start at one pen width, and a zero pen counts as 100000: size 2 with pen 0
  // gives 300000.
  return wrapping_mul_i32(shape_size + 1, pen == 0 ? 100000 : pen);
}

SourceRenderResult<void> paint_decorated_polyline(std::uint64_t slot, const sch::PolylineRecord& polyline,
                                                  const NativeShapeFrame& frame, std::uint32_t color, PaintSink& sink) {
  const std::span<const NativePoint> vertices = polyline.shape.vertices;
  if (vertices.size() < 2) return {};
  auto body = decorated_polyline_stroke(slot, frame, polyline.line_width, polyline.line_style, color);
  if (!body) return platform::forward_error(body);
  // End shapes are outlined with line style 0 whatever style the body has.
  auto outline = decorated_polyline_stroke(slot, frame, polyline.line_width, 0, color);
  if (!outline) return platform::forward_error(outline);
  const std::int32_t unit = line_end_unit(polyline.line_width, polyline.line_shape_size);
  // Runs from the second vertex to the first, so the angle points away from the line.
  const LineEnd start{native_int_point(vertices[0]),
                      line_end_direction(native_int_point(vertices[1]), native_int_point(vertices[0])),
                      polyline.start_line_shape};
  const auto [previous, last] = last_segment_points(vertices);
  const LineEnd end{last, line_end_direction(previous, last), polyline.end_line_shape};

  auto segment = segment_cost(*body, sink);
  if (!segment) return platform::forward_error(segment);
  auto total = scale_paint_cost(*segment, vertices.size() - 1);
  if (!total) return platform::forward_error(total);
  for (const LineEnd& shape : {start, end}) {
    auto cost = line_end_cost(slot, frame, shape, unit, *outline, color, sink);
    if (!cost) return platform::forward_error(cost);
    total = add_geometry_cost(*total, *cost);
    if (!total) return platform::forward_error(total);
  }
  if (auto fits = check_run_cost(sink, *total); !fits) return fits;

  if (auto drawn = emit_native_segments(slot, frame, vertices, polyline.line_width, polyline.line_style, color, sink);
      !drawn) {
    return drawn;
  }
  const ShapeEmitterContext context{slot, color, *outline, sink, frame};
  for (const LineEnd& shape : {start, end}) {
    if (auto drawn = emit_line_end_shape(context, shape.anchor, shape.angle, shape.kind, unit); !drawn) return drawn;
  }
  return {};
}

SourceRenderResult<void> paint_decorated_polyline(Slot slot, const SourceView& view, std::uint32_t color, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  const sch::PolylineRecord* polyline = record != nullptr ? record->get_if<sch::SchRecordVariant::Polyline>() : nullptr;
  if (polyline == nullptr) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"decorated polyline source kind differs"}});
  }
  return paint_decorated_polyline(slot, *polyline, view.frame, color, sink);
}

}  // namespace norvex::schematic
