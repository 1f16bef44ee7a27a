/*
 * Builds the outline of a line end from its kind and unit size, turns and moves it to the end
 * vertex, and hands it to the emitters. Control runs from the local points through the placement
 * matrix to the transformed points, and drawing starts after all of that has succeeded. Open
 * shapes become separate segments, while closed shapes and the circle are filled first and
 * outlined second.
 */
#include "schematic/painters/source_nontext_native/line_end_shapes.hpp"

#include <initializer_list>
#include <span>
#include "platform/forward_error.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"

namespace norvex::schematic {
namespace {

// The array is filled without a bounds check, so a list may hold at most kMaxEmitterPoints
// entries; the solid tail uses all seven.
LineEndPoints line_end_points_of(std::initializer_list<NativeIntPoint> points) {
  LineEndPoints out;
  for (const NativeIntPoint& p : points) out.points[out.count++] = p;
  return out;
}

std::int32_t cap_i32(std::int64_t value) { return wrap_i32(value); }

}  // namespace

LineEndPoints line_end_local_points(std::int64_t kind, std::int32_t unit) {
  // Products are formed in 64 bits and narrowed afterwards, so the multiplication cannot overflow.
  // Multiplying before dividing keeps precision, and the division truncates: unit 100000 gives h =
  // 150000 and third = 133333.
  const std::int64_t u = unit;
  const std::int32_t h = cap_i32(3 * u / 2);
  const std::int32_t third = cap_i32(4 * u / 3);
  const std::int32_t u1 = cap_i32(u), u2 = cap_i32(2 * u), u3 = cap_i32(3 * u), u4 = cap_i32(4 * u);
  switch (static_cast<LineEndKind>(kind)) {
    case LineEndKind::OpenArrow:
      return line_end_points_of({{-u4, third}, {0, 0}, {-u4, -third}});
    case LineEndKind::SolidArrow:
      // The first point is repeated to close the figure; emit_native_polygon drops the repeat
      // again, leaving three corners.
      return line_end_points_of({{h, 0}, {-u4, u2}, {-u4, -u2}, {h, 0}});
    case LineEndKind::OpenTail:
      // These six points are not a path: emit_line_end_shape joins them as 0-1, 0-2, 3-4 and 3-5,
      // so their order must match that table.
      return line_end_points_of({{0, 0}, {u2, u1}, {u2, -u1}, {-u2, 0}, {0, u1}, {0, -u1}});
    case LineEndKind::SolidTail:
      return line_end_points_of({{u1, 0}, {u3, h}, {0, h}, {-u2, 0}, {0, -h}, {u3, -h}, {u1, 0}});
    case LineEndKind::Square:
      return line_end_points_of({{h, h}, {-h, h}, {-h, -h}, {h, -h}, {h, h}});
    default:
      return {};
  }
}

SourceRenderResult<LineEndPoints> transform_line_end_points(std::uint64_t slot, const ManagedMatrix& matrix,
                                                            const LineEndPoints& local) {
  LineEndPoints turned;
  turned.count = local.count;
  for (std::size_t i = 0; i < local.count; ++i) {
    const auto point = transform_native_point(matrix, local.points[i]);
    if (!point) return refuse_appearance(slot, "unsupported_native_polyline_cap_matrix_point");
    turned.points[i] = *point;
  }
  return turned;
}

SourceRenderResult<LineEndPoints> place_line_end_points(std::uint64_t slot, NativeIntPoint anchor, float angle,
                                                        std::int64_t kind, std::int32_t unit) {
  const auto matrix = placement_matrix(anchor, static_cast<double>(angle));
  if (!matrix) return refuse_appearance(slot, "unsupported_native_polyline_cap_matrix");
  return transform_line_end_points(slot, *matrix, line_end_local_points(kind, unit));
}

SourceRenderResult<void> emit_line_end_shape(const ShapeEmitterContext& context, NativeIntPoint anchor, float angle,
                                             std::int64_t kind, std::int32_t unit) {
  if (kind < 1 || kind > 6) return {};
  // The circle passes through here too: it has no local points, but a refused matrix still stops
  // it.
  auto placed = place_line_end_points(context.slot, anchor, angle, kind, unit);
  if (!placed) return platform::forward_error(placed);
  const auto& p = placed->points;
  switch (static_cast<LineEndKind>(kind)) {
    case LineEndKind::OpenArrow:
      if (auto drawn = emit_native_segment(context, p[0], p[1]); !drawn) return drawn;
      return emit_native_segment(context, p[1], p[2]);
    case LineEndKind::OpenTail:
      for (const auto& [from, to] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{3, 4}, std::pair{3, 5}}) {
        if (auto drawn = emit_native_segment(context, p[from], p[to]); !drawn) return drawn;
      }
      return {};
    case LineEndKind::Circle: {
      // The fill goes first so that the outline lies on top of it. A circle is emitted as a
      // rounded rectangle, whose paint takes the bare brush without a fill rule.
      const paint_ir::Paint fill = paint_ir::FillPaint{native_color_fill(context.color).brush};
      if (auto drawn = emit_native_circle(context, anchor, unit, fill); !drawn) return drawn;
      return emit_native_circle(context, anchor, unit, paint_ir::StrokePaint{context.stroke});
    }
    default: {
      // Kinds 2, 4 and 6 arrive here. The span is cut to `count` because the unused array entries
      // are zero points that would otherwise join the figure.
      const std::span<const NativeIntPoint> figure(p.data(), placed->count);
      if (auto drawn = emit_native_polygon(context, figure, native_color_fill(context.color)); !drawn) return drawn;
      return emit_native_polygon(context, figure, paint_ir::StrokePaint{context.stroke});
    }
  }
}

}  // namespace norvex::schematic
