/*
 * Paints the reference zones in a sheet's border, with numbers for the columns and letters for the
 * rows, and separately draws evenly spaced grid lines clipped to a box. Each zone pass derives its
 * step from the outer rectangle, measures a label, then emits tick and label on one edge and again
 * on the opposite edge. Costs are checked against the sink before a line or label is emitted. The
 * first refusal ends the pass, and commands pushed before it are not taken back here. Zone
 * coordinates go through wrapping 32-bit helpers, since plain signed overflow would be undefined.
 */
#include "schematic/source_sheet_zones/sheet_zones.hpp"

#include <cmath>
#include <string>

#include "core/utf16.hpp"
#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source_text/source_text.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

// Casting a float outside the int32 range is undefined, so NaN becomes 0 and large values
// saturate. 2147483520 is the largest float below 2^31, so anything above it is already out of
// range. The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
std::int32_t grid_count(float quotient) {
  if (quotient != quotient) return 0;
  if (quotient > 2147483520.0F) return 2147483647;
  if (quotient < -2147483648.0F) return -2147483647 - 1;
  return static_cast<std::int32_t>(quotient);
}

SourceRenderResult<void> emit_zone_tick(NativeIntPoint a, NativeIntPoint b, const ZoneStyle& style,
                                        const SourceView& view, PaintSink& sink) {
  // The check works on a copy, so the push below is charged with style.line_cost exactly as the
  // style holds it.
  PaintCost checked = style.line_cost;
  if (auto fits = sink.check_cost_with_bounds(checked); !fits) return fits;
  const MilPoint ma = view.frame.map_point_mil_unchecked(a.x, a.y);
  const MilPoint mb = view.frame.map_point_mil_unchecked(b.x, b.y);
  paint_ir::DrawLines command{{{ma.x, ma.y}, {mb.x, mb.y}}, style.stroke, sink.current_group_source()};
  return sink.push_command(paint_ir::PaintCommand{std::move(command), {}}, style.line_cost, 0);
}

SourceRenderResult<void> emit_zone_label(Slot slot, NativeIntPoint anchor, std::u16string_view label,
                                         const ZoneStyle& style, const SourceView& view, FontRegistry& registry,
                                         PaintSink& sink) {
  const paint_ir::Brush brush = solid_brush(native_color_to_rgba_hex(style.color));
  const std::string text = core::utf16_to_utf8(label);
  auto font_cost = registry.paint_font_cost(style.font);
  if (!font_cost) return platform::forward_error(font_cost);
  auto cost = text_command_cost(text, *font_cost, brush, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  // Checked before emit_text_at, so a label that does not fit is refused before any of it is
  // emitted.
  if (auto fits = sink.check_cost_with_bounds(*cost); !fits) return fits;
  // The anchor is passed unmapped together with the frame, unlike the tick ends, which are mapped
  // before their command is built.
  return emit_text_at(slot, view.frame, style.font, 0, TextPoint{static_cast<double>(anchor.x), static_cast<double>(anchor.y)},
                      text, brush, sink.current_group_source(), registry, sink);
}

struct LabelSize {
  std::int32_t w = 0;
  std::int32_t v = 0;
};
SourceRenderResult<LabelSize> measure_zone_label(Slot slot, std::u16string_view label, FontIdentityId font,
                                                 FontRegistry& registry) {
  auto size = registry.measure_text(slot, font, label, false);
  if (!size) return platform::forward_error(size);
  // The lower bound is inclusive because -2^31 is an int32 value, and the upper is exclusive
  // because 2^31 is not. Whatever passes can be cast with only its fraction lost, as 12.7 to 12.
  const auto fits = [](float f) { return std::isfinite(f) && f >= -2147483648.0F && f < 2147483648.0F; };
  if (!fits(size->width) || !fits(size->height)) return std::unexpected(appearance_refusal(slot, "nonfinite_derived_value"));
  return LabelSize{static_cast<std::int32_t>(size->width), static_cast<std::int32_t>(size->height)};
}

}  // namespace

// Vertical lines run from the clip's min_x upward and horizontal ones from its max_y downward. The
// start is found by moving whole steps from the origin towards the clip edge. With vertical lines,
// origin 0, step 10 and a clip from 25 to 60, the quotient -2.5 becomes -2 and p starts at 20.
// That is skipped as before the clip, 30, 40 and 50 are drawn, and 60 ends the loop.
SourceRenderResult<void> emit_native_grid_lines(Slot slot, const NativeGridSpec& spec, const paint_ir::Stroke& stroke,
                                                const PaintCost& line_cost, double divisor, double y_origin,
                                                PaintSink& sink) {
  const float s = spec.vertical ? spec.origin_box.min_x : spec.origin_box.max_y;
  const float lo = spec.vertical ? spec.clip_box.min_x : spec.clip_box.max_y;
  const float hi = spec.vertical ? spec.clip_box.max_x : spec.clip_box.min_y;
  const float increment = spec.vertical ? spec.step : -spec.step;
  const std::int32_t n = grid_count((s - lo) / spec.step);
  float p = s - spec.step * static_cast<float>(n);
  const float x0 = spec.clip_box.min_x + spec.inset, x1 = spec.clip_box.max_x - spec.inset;
  const float y0 = spec.clip_box.min_y + spec.inset, y1 = spec.clip_box.max_y - spec.inset;
  // Divides by the divisor and flips y about y_origin: with divisor 10 and y_origin 1000, a y of
  // 200 becomes 980.
  const auto mil = [&](float x, float y) -> paint_ir::NumberList {
    return {static_cast<double>(x) / divisor, y_origin - static_cast<double>(y) / divisor};
  };
  // The range is half open: a line exactly on the starting edge is drawn, one exactly on the far
  // edge is not.
  while (spec.vertical ? p < hi : p > hi) {
    const bool before = spec.vertical ? p < lo : p > lo;
    if (!before) {
      PaintCost checked = line_cost;
      if (auto fits = sink.check_cost_with_bounds(checked); !fits) return fits;
      paint_ir::PointList points = spec.vertical ? paint_ir::PointList{mil(p, y0), mil(p, y1)}
                                                 : paint_ir::PointList{mil(x0, p), mil(x1, p)};
      paint_ir::DrawLines command{std::move(points), stroke, sink.current_group_source()};
      if (auto pushed = sink.push_command(paint_ir::PaintCommand{std::move(command), {}}, line_cost, 0); !pushed) {
        return pushed;
      }
    }
    const float next = p + increment;
    // Once p is large against the step, float addition can return p itself, as 16777216 + 1 does,
    // and the loop would never end. A zero step is stopped here too.
    if (next == p) return std::unexpected(appearance_refusal(slot, "unsupported_native_grid_progress"));
    p = next;
  }
  return {};
}

// Each column gets a tick at its boundary and a label near its middle, on both horizontal edges.
// With x from 0 to 1000, 4 columns and a label 8 wide, d is 250 and half is 125. The first tick is
// at 250 and its label at 250 - 125 - 8 = 117; reversed, they are at 750 and 750 + 125 + 8 = 883.
// Columns must not be 0, since it is a divisor.
SourceRenderResult<void> paint_zone_numbers(Slot slot, std::int32_t columns, const source_document::SheetGeometry& sheet,
                                            const ZoneStyle& style, const SourceView& view, FontRegistry& registry,
                                            PaintSink& sink) {
  const auto& o = sheet.outer;
  const auto& in = sheet.inner;
  // The remainder is dropped: 1000 over 3 columns gives 333, so the last tick lands on 999.
  const std::int32_t d = wrapping_sub_i32(o.x1, o.x0) / columns;
  const std::int32_t half = d / 2;
  for (std::int32_t e = 1; e <= columns; ++e) {
    const std::u16string label = core::utf8_to_utf16(std::to_string(e));
    auto size = measure_zone_label(slot, label, style.font, registry);
    if (!size) return platform::forward_error(size);
    const std::int32_t step = wrapping_mul_i32(e, d);
    const std::int32_t xl = style.reversed ? wrapping_sub_i32(o.x1, step) : wrapping_add_i32(o.x0, step);
    const std::int32_t lx = style.reversed ? wrapping_add_i32(wrapping_add_i32(xl, half), size->w)
                                           : wrapping_sub_i32(wrapping_sub_i32(xl, half), size->w);
    // Half the border height left over by the label. A border of 20 and a label of 8 give 6, and
    // both labels are then anchored 6 below the larger y of their border strip. The other edge
    // reuses this value.
    const std::int32_t k = wrapping_sub_i32(wrapping_sub_i32(in.y0, o.y0), size->v) / 2;
    if (auto ok = emit_zone_tick({xl, o.y0}, {xl, in.y0}, style, view, sink); !ok) return ok;
    if (auto ok = emit_zone_label(slot, {lx, wrapping_sub_i32(in.y0, k)}, label, style, view, registry, sink); !ok) return ok;
    if (auto ok = emit_zone_tick({xl, o.y1}, {xl, in.y1}, style, view, sink); !ok) return ok;
    if (auto ok = emit_zone_label(slot, {lx, wrapping_sub_i32(o.y1, k)}, label, style, view, registry, sink); !ok) return ok;
  }
  return {};
}

SourceRenderResult<void> paint_zone_letters(Slot slot, std::int32_t rows, const source_document::SheetGeometry& sheet,
                                            const ZoneStyle& style, const SourceView& view, FontRegistry& registry,
                                            PaintSink& sink) {
  const auto& o = sheet.outer;
  const auto& in = sheet.inner;
  const std::int32_t d = wrapping_sub_i32(o.y1, o.y0) / rows;
  const std::int32_t half = d / 2;
  for (std::int32_t e = 1; e <= rows; ++e) {
    // Letters count down while e counts up, so the last row drawn is A: with 4 rows the order is
    // D, C, B, A. After Z the codes simply go on, so index 26 is '['.
    const std::int32_t index = rows - e;
    // 65 + 65470 is 65535, the last value a char16_t holds; a larger index would wrap round to a
    // wrong character.
    if (index > 65470) return std::unexpected(geometry_refusal("native reference-zone character overflow"));
    const char16_t code = static_cast<char16_t>(65 + index);
    // Codes in this range are surrogate halves, which are no character alone and have no valid
    // UTF-8 form.
    if (code >= 0xD800 && code <= 0xDFFF) {
      return std::unexpected(appearance_refusal(slot, "unsupported_native_reference_zone_text"));
    }
    const std::u16string label(1, code);
    auto size = measure_zone_label(slot, label, style.font, registry);
    if (!size) return platform::forward_error(size);
    const std::int32_t step = wrapping_mul_i32(e, d);
    const std::int32_t yl = style.reversed ? wrapping_sub_i32(o.y1, step) : wrapping_add_i32(o.y0, step);
    // Half the label height is applied to the middle of the row. With y from 0 to 800, 4 rows and
    // height 10, the first label is at 200 - 100 + 5 = 105, or reversed at 600 + 100 - 5 = 695.
    const std::int32_t ly = style.reversed ? wrapping_sub_i32(wrapping_add_i32(yl, half), size->v / 2)
                                           : wrapping_add_i32(wrapping_sub_i32(yl, half), size->v / 2);
    // Centres the label across the left border; the right border reuses the same offset, measured
    // from the inner edge.
    const std::int32_t k = wrapping_sub_i32(wrapping_sub_i32(in.x0, o.x0), size->w) / 2;
    if (auto ok = emit_zone_tick({o.x0, yl}, {in.x0, yl}, style, view, sink); !ok) return ok;
    if (auto ok = emit_zone_label(slot, {wrapping_add_i32(o.x0, k), ly}, label, style, view, registry, sink); !ok) return ok;
    if (auto ok = emit_zone_tick({o.x1, yl}, {in.x1, yl}, style, view, sink); !ok) return ok;
    if (auto ok = emit_zone_label(slot, {wrapping_add_i32(in.x1, k), ly}, label, style, view, registry, sink); !ok) return ok;
  }
  return {};
}

}  // namespace norvex::schematic
