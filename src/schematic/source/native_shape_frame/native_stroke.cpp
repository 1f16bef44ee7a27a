/*
 * Builds the strokes, colour text and point lists for native figures. Both kinds of stroke start
 * from one set of round, solid defaults; a line stroke then takes its width from a class, a pen
 * stroke from the frame. Points go through the frame one by one, and the checked mapping gives up
 * the whole list at the first failure. Polygon closing works on a finished point list and needs no
 * frame.
 */
#include "schematic/source/native_shape_frame/native_stroke.hpp"

#include <cstddef>
#include <utility>
#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

// The standard frame's device pixels per mil: 10000 times the single-precision scale, which is
// not 6.4 rounded to single precision.
constexpr double kStandardDevicePixelsPerMil = 10000 * static_cast<double>(static_cast<float>(0.00064));

// Takes the width through a single-precision device value and back, as the frame does for pen
// widths. For 10 mil, 63.9999984 pixels round to 64, and 64 / 6.399999838322401 gives
// 10.000000252621255, not 10.
double class_width_mil(double mil) {
  return static_cast<double>(static_cast<float>(mil * kStandardDevicePixelsPerMil)) / kStandardDevicePixelsPerMil;
}

// Sets no widths: each caller has to fill in both the transformed and the realized one.
paint_ir::Stroke round_native_stroke(std::string color) {
  paint_ir::Stroke stroke;
  stroke.color = std::move(color);
  stroke.device_pixels_per_mil = kStandardDevicePixelsPerMil;
  stroke.minimum_device_width_px = 1.0;
  stroke.thickened = false;
  stroke.antialias = true;
  stroke.line_join = paint_ir::LineJoin::Round;
  stroke.miter_limit = 1000.0;
  stroke.start_cap = paint_ir::LineCap::Round;
  stroke.end_cap = paint_ir::LineCap::Round;
  stroke.dash_cap = paint_ir::LineCap::Round;
  stroke.dash_style = paint_ir::DashStyle::Solid;
  stroke.dash_offset = 10.0;
  return stroke;
}

template <class Point, class Coordinates>
SourceRenderResult<paint_ir::PointList> map_points_with(std::span<const Point> points, const NativeShapeFrame& frame,
                                                        std::uint64_t slot, Coordinates coordinates) {
  paint_ir::PointList mapped;
  // Room for the whole list is asked for up front, so a list too large to hold comes back as a
  // limit error.
  if (!platform::try_reserve(mapped, points.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const Point& point : points) {
    const NativeIntPoint native = coordinates(point);
    // A 32-bit coordinate converts to double exactly, so rounding starts only inside the frame.
    auto mil = frame.map_point_mil(slot, static_cast<double>(native.x), static_cast<double>(native.y));
    if (!mil) return platform::forward_error(mil);
    mapped.push_back({mil->x, mil->y});
  }
  return mapped;
}

}  // namespace

std::string native_color_to_rgba_hex(std::uint32_t color) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Filling with 'f' settles the two alpha digits at the end; the loop writes positions 1 to 6
  // only. 0x00123456 gives 56, 34, 12 in that order, hence "#563412ff".
  std::string text(9, 'f');
  text[0] = '#';
  for (int channel = 0; channel < 3; ++channel) {
    const unsigned byte = (color >> (8 * channel)) & 0xFFu;
    text[1 + 2 * channel] = kDigits[byte >> 4];
    text[2 + 2 * channel] = kDigits[byte & 0xFu];
  }
  return text;
}

paint_ir::Brush solid_brush(std::string color) { return paint_ir::SolidBrush{std::move(color), {}}; }

paint_ir::Stroke native_line_stroke(std::string color, std::int64_t width_class, std::int64_t line_style) {
  paint_ir::Stroke stroke = round_native_stroke(std::move(color));
  switch (width_class) {
    case 0:
      stroke.transformed_width_mil = 0;
      // Class 0 has no width of its own and is realized as one device pixel, about 0.15625 mil.
      stroke.realized_width_mil = 1.0 / kStandardDevicePixelsPerMil;
      break;
    case 1:
      stroke.transformed_width_mil = stroke.realized_width_mil = class_width_mil(10);
      break;
    case 2:
      stroke.transformed_width_mil = stroke.realized_width_mil = class_width_mil(30);
      break;
    // Class 3 lands here, and so does a class outside 0 to 3, negative ones included.
    default:
      stroke.transformed_width_mil = stroke.realized_width_mil = class_width_mil(50);
      break;
  }
  switch (line_style) {
    case 1:
      stroke.dash_style = paint_ir::DashStyle::Dash;
      stroke.dash_values = {2, 2};
      break;
    case 2:
      stroke.dash_style = paint_ir::DashStyle::Dot;
      stroke.dash_values = {0, 2};
      break;
    case 3:
      stroke.dash_style = paint_ir::DashStyle::DashDot;
      stroke.dash_values = {2, 2, 0, 2};
      break;
    // Other styles keep the solid style and the dash values from the defaults.
    default:
      break;
  }
  return stroke;
}

paint_ir::Stroke native_width_stroke(std::string color, const MilPenWidth& width, double device_pixels_per_mil) {
  paint_ir::Stroke stroke = round_native_stroke(std::move(color));
  stroke.transformed_width_mil = width.transformed_width_mil;
  stroke.realized_width_mil = width.realized_width_mil;
  // Replaces the standard scale by the one the widths were computed with, so widths and scale stay
  // in step.
  stroke.device_pixels_per_mil = device_pixels_per_mil;
  return stroke;
}

SourceRenderResult<paint_ir::Stroke> native_pen_stroke(std::uint64_t slot, const NativeShapeFrame& frame,
                                                       std::uint32_t color, std::int64_t width) {
  auto widths = frame.map_pen_width_any_sign(slot, width);
  if (!widths) return platform::forward_error(widths);
  return native_width_stroke(native_color_to_rgba_hex(color), *widths, frame.divisor);
}

std::expected<paint_ir::PointList, std::string_view> closed_polygon_points(paint_ir::PointList points) {
  std::size_t distinct = 0;
  // Points into the list itself, so the list must not change until the search for distinct points
  // is over.
  const paint_ir::NumberList* found[3] = {nullptr, nullptr, nullptr};
  for (const paint_ir::NumberList& point : points) {
    if (distinct == 3) break;
    bool seen = false;
    for (std::size_t i = 0; i < distinct; ++i) seen = seen || *found[i] == point;
    if (!seen) found[distinct++] = &point;
  }
  // With three distinct points, all closing repetitions go: a, b, c, a, a becomes a, b, c. With
  // fewer, at most one goes and three points are kept, so a, b, a, a becomes a, b, a and a, b, a
  // stays as it is.
  if (distinct == 3) {
    while (points.size() > 2 && points.back() == points.front()) points.pop_back();
  } else if (points.size() > 3 && points.back() == points.front()) {
    points.pop_back();
  }
  if (points.size() < 3) return std::unexpected(kPolygonClosureFailure);
  return points;
}

SourceRenderResult<paint_ir::PointList> map_native_points(std::span<const NativePoint> points,
                                                          const NativeShapeFrame& frame, std::uint64_t slot) {
  return map_points_with(points, frame, slot, [](const NativePoint& p) { return native_int_point(p); });
}

SourceRenderResult<paint_ir::PointList> map_native_points(std::span<const NativeIntPoint> points,
                                                          const NativeShapeFrame& frame, std::uint64_t slot) {
  return map_points_with(points, frame, slot, [](const NativeIntPoint& p) { return p; });
}

paint_ir::PointList map_native_points_unchecked(std::span<const NativeIntPoint> points, const NativeShapeFrame& frame) {
  paint_ir::PointList out;
  core::reserve_bounded(out, points.size());
  for (const NativeIntPoint& p : points) {
    const MilPoint mil = frame.map_point_mil_unchecked(p.x, p.y);
    out.push_back({mil.x, mil.y});
  }
  return out;
}

}  // namespace norvex::schematic
