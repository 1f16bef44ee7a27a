/*
 * Flattens each cubic segment of a Bezier vertex list into a 33-point polyline and emits it as one
 * stroked command. The painter builds the stroke once, prices one segment, scales that price to
 * the whole record and checks it against the sink, then subdivides, maps and emits segment by
 * segment. Subdivision stays in native integer coordinates, and the frame mapping is applied only
 * to the finished points.
 */
#include "schematic/painters/source_bezier_native/native_bezier.hpp"

#include <utility>

#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/painters/source_nontext_native/native_lines.hpp"
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

// The wrapped 32-bit sum halved toward zero.
NativeIntPoint bezier_mid(NativeIntPoint a, NativeIntPoint b) {
  return {wrapping_half_sum_i32(a.x, b.x), wrapping_half_sum_i32(a.y, b.y)};
}

// Splits the curve at its half by repeated midpoints and recurses into the first half before the
// second, so points arrive in curve order. Each leaf writes just its end point, because its start
// is the previous leaf's end. There is no bounds check here; the caller must leave room for
// 2^depth points.
void subdivide_into(BezierPointBuffer& buffer, const std::array<NativeIntPoint, 4>& p, std::uint8_t depth) {
  if (depth == 0) {
    buffer.points[buffer.count++] = p[3];
    return;
  }
  const NativeIntPoint p01 = bezier_mid(p[0], p[1]);
  const NativeIntPoint p12 = bezier_mid(p[1], p[2]);
  const NativeIntPoint p23 = bezier_mid(p[2], p[3]);
  const NativeIntPoint p012 = bezier_mid(p01, p12);
  const NativeIntPoint p123 = bezier_mid(p12, p23);
  const NativeIntPoint p0123 = bezier_mid(p012, p123);
  subdivide_into(buffer, {p[0], p01, p012, p0123}, depth - 1);
  subdivide_into(buffer, {p0123, p123, p23, p[3]}, depth - 1);
}

}  // namespace

bool subdivide_cubic_bezier(BezierPointBuffer& buffer, const std::array<NativeIntPoint, 4>& control, std::uint8_t depth) {
  // The count test must precede the subtraction, which would otherwise wrap. With one point
  // stored, depth 5 needs 32 slots and 33 - 1 are free, an exact fit.
  if (depth >= 6 || buffer.count > kBezierSegmentPoints || (std::size_t{1} << depth) > kBezierSegmentPoints - buffer.count) {
    return false;
  }
  subdivide_into(buffer, control, depth);
  return true;
}

SourceRenderResult<void> paint_native_bezier(std::uint64_t slot, const sch::BezierRecord& bezier,
                                             const NativeShapeFrame& frame, std::uint32_t color, PaintSink& sink) {
  const std::span<const NativePoint> vertices = bezier.shape.vertices;
  if (vertices.size() < 4) return emit_native_segments(slot, frame, vertices, bezier.line_width, 0, color, sink);
  auto stroke = class_pen_stroke(slot, frame, native_color_to_rgba_hex(color), bezier.line_width, 0);
  if (!stroke) return platform::forward_error(stroke);
  auto style = stroke_cost(*stroke);
  if (!style) return platform::forward_error(style);
  auto one = draw_lines_cost(kBezierSegmentPoints, *style, sink.current_group_source(), {});
  if (!one) return platform::forward_error(one);
  // Seven vertices give 6 / 3 = 2 segments and six give 5 / 3 = 1. The early return above keeps
  // the size at 4 or more, so the subtraction cannot wrap.
  const std::size_t segments = (vertices.size() - 1) / 3;
  auto total = scale_paint_cost(*one, segments);
  if (!total) return platform::forward_error(total);
  if (auto fits = check_run_cost(sink, *total); !fits) return fits;
  for (std::size_t k = 0; k < segments; ++k) {
    const std::array<NativeIntPoint, 4> control = {native_int_point(vertices[3 * k]), native_int_point(vertices[3 * k + 1]),
                                                   native_int_point(vertices[3 * k + 2]),
                                                   native_int_point(vertices[3 * k + 3])};
    BezierPointBuffer buffer;
    buffer.points[0] = control[0];
    buffer.count = 1;
    subdivide_cubic_bezier(buffer, control, 5);
    auto mapped = map_native_points(std::span<const NativeIntPoint>(buffer.points.data(), buffer.count), frame, slot);
    if (!mapped) return platform::forward_error(mapped);
    // The points belong to this segment and are moved out, so the builder can run only once; the
    // stroke is copied because later segments need it.
    const auto segment = [&] {
      return paint_ir::PaintCommand{paint_ir::DrawLines{*std::move(mapped), *stroke, sink.current_group_source()}, {}};
    };
    if (auto pushed = sink.emit(*one, segment); !pushed) return pushed;
  }
  return {};
}

}  // namespace norvex::schematic
