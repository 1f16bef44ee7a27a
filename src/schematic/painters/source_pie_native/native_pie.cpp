/*
 * Turns a pie record into integer points, maps them through the shape frame and emits them as one
 * or two polygon commands. paint_native_pie drives the path: the figure is built and mapped, its
 * closed length is measured, and that length sets the cost of each command. The costs of fill and
 * outline are added and checked together before either is pushed, so a pie that does not fit is
 * refused as a whole. A refusal at an earlier step returns before the sink has been given a
 * command.
 */
#include "schematic/painters/source_pie_native/native_pie.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include "sch/primitives/shape_records.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

// round-half-even of a finite value, as a 64-bit integer when it lies in the 32-bit range.
std::optional<std::int64_t> checked_offset(double value) {
  // NaN would compare false with both range limits below and reach the cast, where its conversion
  // is undefined.
  if (!std::isfinite(value)) return std::nullopt;
  double whole = std::floor(value);
  const double rest = value - whole;
  // A tie moves up only from an odd floor: 2.5 stays 2, 3.5 becomes 4, and -2.5 has floor -3 and
  // becomes -2.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  // The range is tested after rounding, because 2147483647.5 is inside it before rounding and
  // outside it after.
  if (whole < -2147483648.0 || whole >= 2147483648.0) return std::nullopt;
  return static_cast<std::int64_t>(whole);
}

}  // namespace

paint_ir::Brush native_solid_brush(std::uint32_t color) { return solid_brush(native_color_to_rgba_hex(color)); }

std::size_t closed_figure_length(const paint_ir::PointList& points) {
  const std::size_t size = points.size();
  if (size == 0) return 0;
  std::size_t distinct = 0;
  // Pointers into points, which does not change here; the break at the third distinct point keeps
  // the index inside the array.
  std::array<const paint_ir::NumberList*, 3> seen{};
  for (const auto& point : points) {
    bool known = false;
    for (std::size_t i = 0; i < distinct; ++i) known = known || *seen[i] == point;
    if (known) continue;
    seen[distinct++] = &point;
    if (distinct == 3) break;
  }
  // With one or two distinct points a single closing repeat is dropped: 101 equal points give 100.
  if (distinct < 3) return points.back() == points.front() ? size - 1 : size;
  std::size_t n = size;
  // Repeats of the first point are taken off the end in pairs. If indexes 0 to 3 hold other values
  // than the repeats after them, apart from index 0 itself, n falls from 101 to 5, where index 3
  // differs and 4 is returned.
  while (n >= 4) {
    if (points[n - 1] != points[0]) return n;
    if (points[n - 2] != points[0]) return n - 1;
    n -= 2;
  }
  return 1;
}

SourceRenderResult<std::array<NativeIntPoint, kPieFigurePoints>> pie_figure(std::uint64_t slot,
                                                                            const sch::PieChartRecord& pie) {
  const double start = pie.start_angle.value;
  double end = pie.end_angle.value;
  const auto in_profile = [](double a) { return std::isfinite(a) && a >= 0 && a <= 360; };
  if (!in_profile(start) || !in_profile(end)) return refuse_appearance(slot, "unsupported_native_pie_angle_profile");
  if (std::fabs(end - start) < 0.001) return refuse_appearance(slot, "unsupported_native_pie_angle_phase");
  // An arc across zero keeps a positive sweep: 350 to 10 becomes 350 to 370, a sweep of 20.
  if (end < start) end += 360;
  constexpr double kRadians = std::numbers::pi / 180;
  // A hundred points have 99 gaps, so dividing by 99 puts the last point on the end angle.
  const double step = (end - start) / 99 * kRadians;
  double angle = start * kRadians;
  // The radius is a length, not a coordinate: it keeps its full value, and the offsets are
  // checked against the 32-bit range instead.
  const double radius = static_cast<double>(pie.radius.whole) * 100000 + static_cast<double>(pie.radius.fraction);
  const NativeIntPoint centre = native_int_point(pie.graphical.location);
  std::array<NativeIntPoint, kPieFigurePoints> figure{};
  for (std::size_t i = 0; i < 100; ++i) {
    const auto dx = checked_offset(radius * std::cos(angle));
    const auto dy = checked_offset(radius * std::sin(angle));
    if (!dx || !dy) return refuse_appearance(slot, "unqualified_native_pie_integer_cast");
    // Just the offset has a range refusal; the sum with the centre has none of its own.
    figure[i] = NativeIntPoint{wrapping_add_i32(centre.x, *dx), wrapping_add_i32(centre.y, *dy)};
    angle += step;
  }
  figure[100] = centre;
  return figure;
}

SourceRenderResult<void> push_polygon_figure(paint_ir::PointList points, std::size_t count,
                                             paint_ir::FilledPaint paint, const PaintCost& cost, PaintSink& sink) {
  return sink.emit(cost, [&] {
    // Taking the smaller count keeps resize from growing the list with empty points.
    points.resize(std::min(count, points.size()));
    return paint_ir::PaintCommand{
        paint_ir::DrawPolygons{{std::move(points)}, std::move(paint), sink.current_group_source()}, {}};
  });
}

SourceRenderResult<void> paint_native_pie(std::uint64_t slot, const sch::PieChartRecord& pie,
                                          const NativeShapeFrame& frame, std::uint32_t line_color,
                                          std::uint32_t area_color, PaintSink& sink) {
  auto figure = pie_figure(slot, pie);
  if (!figure) return platform::forward_error(figure);
  auto points = map_native_points(std::span<const NativeIntPoint>(*figure), frame, slot);
  if (!points) return platform::forward_error(points);
  // Measured on the mapped points, so repeats are judged in the coordinates that are drawn.
  const std::size_t count = closed_figure_length(*points);
  auto stroke = class_pen_stroke(slot, frame, native_color_to_rgba_hex(line_color), pie.line_width, 0);
  if (!stroke) return platform::forward_error(stroke);
  paint_ir::FilledPaint outline = paint_ir::StrokePaint{std::move(*stroke)};
  auto outline_cost = polygons_command_cost(count, outline, sink);
  if (!outline_cost) return platform::forward_error(outline_cost);
  std::optional<paint_ir::FilledPaint> fill;
  PaintCost total = *outline_cost;
  PaintCost fill_cost;
  if (pie.is_solid) {
    fill = paint_ir::PolygonFill{native_solid_brush(area_color), paint_ir::PaintFillRule::Alternate};
    auto cost = polygons_command_cost(count, *fill, sink);
    if (!cost) return platform::forward_error(cost);
    fill_cost = *cost;
    auto sum = add_geometry_cost(fill_cost, total);
    if (!sum) return platform::forward_error(sum);
    total = *sum;
  }
  if (auto fits = sink.check_cost_with_bounds(total); !fits) return fits;
  if (fill) {
    // The fill takes a copy of the points because the outline below still needs them and moves
    // them away.
    if (auto pushed = push_polygon_figure(*points, count, std::move(*fill), fill_cost, sink); !pushed) return pushed;
  }
  return push_polygon_figure(std::move(*points), count, std::move(outline), *outline_cost, sink);
}

}  // namespace norvex::schematic
