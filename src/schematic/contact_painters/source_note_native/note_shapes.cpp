#include "schematic/contact_painters/source_note_native/note_shapes.hpp"

#include <cmath>
#include <cstdio>

#include "platform/fallible_alloc.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "schematic/source/source_document/mask_dimmed_color.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

SourceRenderResult<NoteRectangle> note_rectangle(const sch::NoteRecord& note) {
  const NativeIntPoint at = native_int_point(note.graphical.location);
  const NativeIntPoint corner = native_int_point(note.corner);
  std::int32_t x1 = at.x, y1 = at.y, x2 = corner.x, y2 = corner.y;
  if (note.collapsed.value) {
    const std::int32_t left = std::min(x1, x2);
    const std::int32_t top = std::max(y1, y2);
    x1 = left, x2 = wrapping_add_i32(left, 1000000), y1 = wrapping_sub_i32(top, 1000000), y2 = top;
  }
  const std::int32_t dx = wrapping_sub_i32(x1, x2);
  const std::int32_t dy = wrapping_sub_i32(y1, y2);
  constexpr std::int32_t kMin = -2147483647 - 1;
  if (dx == kMin || dy == kMin) return refuse_geometry("native Note rectangle absolute overflow");
  const std::int32_t width = dx < 0 ? -dx : dx;
  const std::int32_t height = dy < 0 ? -dy : dy;
  const std::int32_t x0 = std::min(x1, x2);
  const std::int32_t y0 = std::min(y1, y2);
  return NoteRectangle{x0, y0, wrapping_add_i32(x0, width), wrapping_add_i32(y0, height)};
}

std::string note_translucent_color_text(std::uint32_t color) {
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x7d", source_document::color_channel(color, 0),
                source_document::color_channel(color, 8), source_document::color_channel(color, 16));
  return text;
}

std::uint32_t blend_native_color(std::uint32_t color, std::uint8_t target, double factor) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ch = source_document::color_channel(color, shift);
    const double t = target;
    // The default rounding: to the nearest, ties to even.
    const double v = std::min(ch, t) + std::nearbyint(std::fabs(t - ch) * factor);
    out |= (static_cast<std::uint32_t>(v) & 0xFF) << shift;
  }
  return out;
}

std::uint32_t mix_native_colors(std::uint32_t from, std::uint32_t to, std::uint32_t percent) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::int32_t a = static_cast<std::int32_t>(source_document::color_channel(from, shift));
    const std::int32_t b = static_cast<std::int32_t>(source_document::color_channel(to, shift));
    const auto product = static_cast<std::int16_t>((b - a) * static_cast<std::int32_t>(percent));
    out |= static_cast<std::uint32_t>((a + product / 100) & 0xFF) << shift;
  }
  return out;
}

SourceRenderResult<void> emit_note_polygon(Slot slot, const SourceView& view, std::span<const NativeIntPoint> points,
                                           std::int64_t pen_width, const NoteColors& colors, PaintSink& sink) {
  paint_ir::PointList mapped;
  if (!platform::try_reserve(mapped, points.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const NativeIntPoint& p : points) {
    const DevicePoint device = view.frame.map_point_unchecked(p.x, p.y);
    if (!std::isfinite(device.x) || !std::isfinite(device.y)) {
      return refuse_appearance(slot, "nonfinite_derived_value");
    }
    const MilPoint mil = view.frame.device_to_mil(device);
    mapped.push_back({mil.x, mil.y});
  }
  auto closed = closed_polygon_points(std::move(mapped));
  if (!closed) return refuse_geometry("native Note polygon canonicalization failed");
  auto widths = view.frame.map_pen_width(slot, pen_width);
  if (!widths) return platform::forward_error(widths);
  paint_ir::Stroke stroke = native_width_stroke(colors.stroke, *widths, view.frame.divisor);
  const paint_ir::FilledPaint fill = paint_ir::PolygonFill{solid_brush(colors.fill), paint_ir::PaintFillRule::Alternate};
  const paint_ir::FilledPaint outline = paint_ir::StrokePaint{std::move(stroke)};
  auto fill_cost = polygons_command_cost(closed->size(), fill, sink);
  if (!fill_cost) return platform::forward_error(fill_cost);
  auto outline_cost = polygons_command_cost(closed->size(), outline, sink);
  if (!outline_cost) return platform::forward_error(outline_cost);
  auto total = add_paint_cost(*fill_cost, *outline_cost);
  if (!total) return platform::forward_error(total);
  if (auto fits = sink.check_cost_with_bounds(*total); !fits) return fits;
  paint_ir::DrawPolygons first{{*closed}, fill, sink.current_group_source()};
  if (auto pushed = sink.push_command(paint_ir::PaintCommand{std::move(first), {}}, *fill_cost, 0); !pushed) {
    return pushed;
  }
  paint_ir::DrawPolygons second{{std::move(*closed)}, outline, sink.current_group_source()};
  return sink.push_command(paint_ir::PaintCommand{std::move(second), {}}, *outline_cost, 0);
}

}  // namespace norvex::schematic
