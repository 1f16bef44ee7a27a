/*
 * Turns a CompileMask record into paint commands: the rectangle's outline and translucent area,
 * then, if a fixed-size box fits inside, a triangle's edge and opaque fill. The painter checks the
 * view and record, settles the corners in native integer units, and passes each figure to one
 * helper that prices it and emits it to the sink. Coordinates stay 32-bit, with wrapping
 * arithmetic, until a point is mapped to mils. The first failure is returned at once, and nothing
 * already emitted is taken back here.
 */
#include "schematic/painters/source_compile_mask_native/compile_mask.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/checked_reserve.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

// Each channel the darker value plus `x` of the distance to the lighter, to the nearest (ties
// even).
std::uint32_t mix_mask_colors(std::uint32_t a, std::uint32_t b, double x) {
  // Swapping the two colours changes nothing, since each channel starts from the smaller value.
  // For 0x00FF00, 0x0000FF and 0.8 the two lower channels differ by 255 and give 0 + 204, so the
  // result is 0x00CCCC.
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double ca = (a >> shift) & 0xFF;
    const double cb = (b >> shift) & 0xFF;
    const double v = std::min(ca, cb) + std::nearbyint(std::fabs(ca - cb) * x);
    out |= (static_cast<std::uint32_t>(v) & 0xFF) << shift;
  }
  return out;
}

paint_ir::FilledPaint alpha_fill(std::uint32_t color, std::uint8_t alpha) {
  // The colour's hex text ends in two alpha digits, which are overwritten below: 125 becomes 7d.
  std::string text = native_color_to_rgba_hex(color);
  char digits[3];
  std::snprintf(digits, sizeof digits, "%02x", alpha);
  text.replace(text.size() - 2, 2, digits);
  return paint_ir::PolygonFill{solid_brush(std::move(text)), paint_ir::PaintFillRule::Alternate};
}

SourceRenderResult<paint_ir::FilledPaint> mask_pen_stroke(Slot slot, const SourceView& view, std::int64_t pen_width,
                                                          std::uint32_t color) {
  auto widths = view.frame.map_pen_width(slot, pen_width);
  if (!widths) return platform::forward_error(widths);
  return paint_ir::FilledPaint{
      paint_ir::StrokePaint{native_width_stroke(native_color_to_rgba_hex(color), *widths, view.frame.divisor)}};
}

SourceRenderResult<void> emit_mask_figure(const SourceView& view, PaintSink& sink, std::span<const NativeIntPoint> points,
                                          paint_ir::FilledPaint paint) {
  // The cost is taken while `paint` still holds its value; the callback moves it into the command,
  // so it can build that command just once.
  auto cost = polygons_command_cost(points.size(), paint, sink);
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&] {
    paint_ir::PointList mapped;
    core::reserve_bounded(mapped, points.size());
    for (const NativeIntPoint& p : points) {
      const MilPoint mil = view.frame.map_point_mil_unchecked(p.x, p.y);
      mapped.push_back({mil.x, mil.y});
    }
    return paint_ir::PaintCommand{
        paint_ir::DrawPolygons{{std::move(mapped)}, std::move(paint), sink.current_group_source()}, {}};
  });
}

std::int64_t saturated_span(std::int32_t a, std::int32_t b) {
  // Widened before subtracting, so opposite extremes cannot overflow: -2147483648 and 2147483647
  // lie 4294967295 apart, which is capped at 2147483647.
  return std::min<std::int64_t>(std::llabs(std::int64_t{a} - b), 2147483647);
}

}  // namespace

std::optional<MaskIndicatorBox> compile_mask_indicator_box(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                                           std::int32_t y2) {
  // The box sits 100000 in from x1 and 100000 below y2. The second candidate of each `min` wins
  // just when the 900000 step wraps and the 100000 step does not.
  const std::int32_t left = std::min(wrapping_add_i32(x1, 100000), wrapping_add_i32(x1, 900000));
  const std::int32_t bottom = std::min(wrapping_sub_i32(y2, 900000), wrapping_sub_i32(y2, 100000));
  const std::int64_t xmin = std::min(x1, x2), ymin = std::min(y1, y2);
  const std::int64_t xmax = xmin + saturated_span(x1, x2), ymax = ymin + saturated_span(y1, y2);
  // One unit of slack is allowed on each side. Corners (0, 0) and (5000000, 5000000) give a box
  // from (100000, 4100000) to (900000, 4900000), which fits. The box hangs from x1 and y2, so
  // short of wraparound a rectangle given with x1 > x2 or y1 > y2 gets none.
  if (xmin - 1 <= left && ymin - 1 <= bottom && std::int64_t{left} + 800000 <= xmax + 1 &&
      std::int64_t{bottom} + 800000 <= ymax + 1) {
    return MaskIndicatorBox{left, bottom, 800000, 800000};
  }
  return std::nullopt;
}

SourceRenderResult<void> paint_compile_mask(Slot slot, const SourceView& view, PaintSink& sink,
                                            const CompileMaskPaintColors& colors) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const auto* mask = record == nullptr ? nullptr : record->get_if<sch::SchRecordVariant::CompileMask>();
  if (mask == nullptr) return std::unexpected(invalid_source_refusal("CompileMask source kind differs"));
  const NativeIntPoint a = native_int_point(mask->graphical.location);
  const NativeIntPoint b = native_int_point(mask->corner);
  std::int32_t x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  const bool collapsed = mask->collapsed.value;
  if (collapsed) {
    // A collapsed mask shrinks to a 1000000 square at its upper left corner. x1 and y2 are settled
    // first because x2 and y1 derive from them: (0, 0) to (5000000, 5000000) becomes (0, 4000000)
    // to (1000000, 5000000).
    x1 = std::min(x1, x2);
    y2 = std::max(y1, y2);
    y1 = wrapping_sub_i32(y2, 1000000);
    x2 = wrapping_add_i32(x1, 1000000);
  }
  const std::int32_t xmin = std::min(x1, x2), xmax = std::max(x1, x2);
  const std::int32_t ymin = std::min(y1, y2), ymax = std::max(y1, y2);
  const std::array<NativeIntPoint, 4> rect = {
      NativeIntPoint{xmin, ymin}, {xmin, ymax}, {xmax, ymax}, {xmax, ymin}};
  auto outline = mask_pen_stroke(slot, view, wire_pen_width(mask->line_width), colors.outline);
  if (!outline) return platform::forward_error(outline);
  if (auto drawn = emit_mask_figure(view, sink, rect, std::move(*outline)); !drawn) return drawn;
  if (auto drawn = emit_mask_figure(view, sink, rect, alpha_fill(colors.area, 125)); !drawn) return drawn;
  // Takes the corners as settled above, not the sorted ones. A mask without room for the box is
  // complete with its two commands.
  const auto box = compile_mask_indicator_box(x1, y1, x2, y2);
  if (!box) return {};
  const std::int32_t l = box->left, bottom = box->bottom;
  // Equals l + 400000, the middle of the box, while doubling l does not wrap: 100000 gives (800000
  // + 200000) / 2 = 500000.
  const std::int32_t apex = wrapping_add_i32(800000, wrapping_mul_i32(l, 2)) / 2;
  const std::array<NativeIntPoint, 3> triangle =
      collapsed ? std::array<NativeIntPoint, 3>{NativeIntPoint{l, wrapping_add_i32(bottom, 800000)},
                                                {wrapping_add_i32(l, 800000), wrapping_add_i32(bottom, 800000)},
                                                {apex, wrapping_add_i32(bottom, 100000)}}
                : std::array<NativeIntPoint, 3>{NativeIntPoint{l, bottom},
                                                {wrapping_add_i32(l, 800000), bottom},
                                                {apex, wrapping_add_i32(bottom, 700000)}};
  auto edge = mask_pen_stroke(slot, view, 0, mix_mask_colors(colors.outline, colors.base, 0.2));
  if (!edge) return platform::forward_error(edge);
  if (auto drawn = emit_mask_figure(view, sink, triangle, std::move(*edge)); !drawn) return drawn;
  return emit_mask_figure(view, sink, triangle, alpha_fill(mix_mask_colors(colors.area, colors.base, 0.8), 255));
}

}  // namespace norvex::schematic
