/*
 * Paints one IEEE symbol record by picking a fixed outline, settling its scale and pen width, and
 * pushing either a filled and outlined polygon or an open polyline. The scale is settled first
 * because both the pen width and the points depend on it. The cost of all commands is checked
 * before any point is mapped, and points are mapped before anything is pushed, so a refusal up to
 * then leaves no command behind. Each failure is returned as an error value to the caller.
 */
#include "schematic/painters/source_ieee_native/ieee_symbol.hpp"

#include <array>
#include <cmath>
#include <span>

#include "platform/fallible_alloc.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "schematic/source/native_fields/original_integer.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

constexpr std::string_view kTransform = "unqualified_native_standalone_ieee_transform";
constexpr std::string_view kWitness = "unqualified_native_ieee_scale_import_witness";

// Offsets from the symbol's anchor in native coordinates, where 10000 make one mil. The arrow is
// drawn as a polygon and does not repeat its first point; the two shapes below are drawn as open
// polylines and close only because their last point equals their first.
constexpr std::array<NativeIntPoint, 3> kArrow = {{{1200000, 800000}, {0, 400000}, {1200000, 0}}};
constexpr std::array<NativeIntPoint, 7> kHysteresis = {
    {{0, 0}, {400000, 100000}, {400000, 700000}, {1600000, 800000}, {1200000, 700000}, {1200000, 100000}, {0, 0}}};
constexpr std::array<NativeIntPoint, 4> kTriangle = {{{0, 2000000}, {0, -2000000}, {4000000, 0}, {0, 2000000}}};

// The scale the stored fields vouch for, 1 at ScaleFactor 10.
SourceRenderResult<float> witnessed_scale(Slot slot, const sch::SchRecord& record, const sch::IeeeSymbolRecord& symbol) {
  if (!symbol.scale_factor_present) return std::unexpected(appearance_refusal(slot, kTransform));
  const sch::RawFields& fields = record.common().kept_fields;
  const auto raw_record = fields.get("RECORD");
  const auto raw_scale = fields.get("ScaleFactor");
  // The raw fields are compared as text, so RECORD has to be exactly "3" and ScaleFactor has to be
  // stored.
  if (raw_record != std::optional<std::string_view>("3") || !raw_scale) {
    return std::unexpected(appearance_refusal(slot, kWitness));
  }
  auto whole = parse_original_integer(slot, raw_scale);
  if (!whole) return platform::forward_error(whole);
  auto fraction = parse_original_integer(slot, fields.get("ScaleFactor_Frac"));
  if (!fraction) return platform::forward_error(fraction);
  // The scale is rebuilt from the raw text and must equal the parsed one. ScaleFactor 20 without a
  // fraction gives 20 × 100000 = 2000000, and then s = 2000000 / 100000 / 10 = 2.
  const std::int32_t v = wrapping_add_i32(wrapping_mul_i32(static_cast<std::int16_t>(*whole), 100000), *fraction);
  if (v != native_coordinate(symbol.scale_factor)) return std::unexpected(appearance_refusal(slot, kWitness));
  const float s = static_cast<float>(v) / 100000.0F / 10.0F;
  // A stored scale of 0 reaches this line and is refused here, which also keeps scaled_widths from
  // dividing by zero.
  if (!(s > 0) || !std::isfinite(s)) return std::unexpected(appearance_refusal(slot, kTransform));
  return s;
}

// Takes the pen width into the symbol's own units and back, losing the fraction on the way. A pen
// of 100000 at scale 2 becomes 50000 and returns as 100000; at scale 3 it becomes 33333 and
// returns as 99999, before frame.xx is applied. The line width therefore does not grow with the
// symbol.
SourceRenderResult<MilPenWidth> scaled_widths(Slot slot, const NativeShapeFrame& frame, std::int64_t pen, float s) {
  if (s == 1.0F) return frame.map_pen_width(slot, pen);
  const float w = static_cast<float>(pen) / s;
  if (!std::isfinite(w) || w > 2147483647.0F) return std::unexpected(appearance_refusal(slot, kTransform));
  const auto i = static_cast<std::int32_t>(w);
  const float t = static_cast<float>(std::fabs(static_cast<double>(s) * std::fabs(static_cast<double>(i))) * frame.xx);
  if (!std::isfinite(t)) return std::unexpected(appearance_refusal(slot, kTransform));
  const double at = std::fabs(static_cast<double>(t));
  // The first width is the true one, the second counts anything thinner than 1 as 1 before the
  // division.
  return MilPenWidth{at / frame.divisor, std::max(at, 1.0) / frame.divisor};
}

}  // namespace

SourceRenderResult<void> paint_native_ieee_symbol(Slot slot, const SourceView& view, std::uint32_t color,
                                                  PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // The slot is checked against the view before the lookup; a slot out of range, a null record and
  // a record of another kind all end in the same refusal below.
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const auto* symbol = record == nullptr ? nullptr : record->get_if<sch::SchRecordVariant::IeeeSymbol>();
  if (symbol == nullptr) return std::unexpected(invalid_source_refusal("IEEE source kind differs"));
  std::span<const NativeIntPoint> shape;
  switch (symbol->symbol) {
    // Symbol 0 succeeds without drawing, and does so before the scale is looked at, so it needs no
    // ScaleFactor.
    case 0: return {};
    case 2: shape = kArrow; break;
    case 13: shape = kHysteresis; break;
    case 27: shape = kTriangle; break;
    default: return std::unexpected(appearance_refusal(slot, "unqualified_native_standalone_ieee_symbol"));
  }
  float s = 1.0F;
  // An unrotated arrow or hysteresis loop at exactly 10 skips the witness and keeps s at 1. The
  // triangle goes through the witness even at scale 10.
  const bool plain = (symbol->symbol == 2 || symbol->symbol == 13) && symbol->orientation == 0 &&
                     symbol->scale_factor.whole == 10 && symbol->scale_factor.fraction == 0;
  if (plain) {
    // Even then the scale has to be stored in the record; a missing one is refused.
    if (!symbol->scale_factor_present) return std::unexpected(appearance_refusal(slot, kTransform));
  } else {
    auto witnessed = witnessed_scale(slot, *record, *symbol);
    if (!witnessed) return platform::forward_error(witnessed);
    s = *witnessed;
  }
  const NativeShapeFrame& frame = view.frame;
  if (!frame.flip_y) return std::unexpected(appearance_refusal(slot, "unsupported_native_font_frame"));
  auto widths = scaled_widths(slot, frame, wire_pen_width(symbol->line_width), s);
  if (!widths) return platform::forward_error(widths);
  const paint_ir::Stroke stroke = native_width_stroke(native_color_to_rgba_hex(color), *widths, frame.divisor);
  // The native colour holds red in its low byte, so 0xFFFCF8 is painted as #f8fcffff.
  const paint_ir::FilledPaint fill =
      paint_ir::PolygonFill{solid_brush(native_color_to_rgba_hex(0xFFFCF8)), paint_ir::PaintFillRule::Alternate};
  const paint_ir::FilledPaint outline = paint_ir::StrokePaint{stroke};
  const bool polygon = symbol->symbol == 2;
  PaintCost fill_cost, line_cost;
  if (polygon) {
    // The 3 here and below matches the size of kArrow and has to change with it.
    auto f = polygons_command_cost(3, fill, sink);
    if (!f) return platform::forward_error(f);
    auto o = polygons_command_cost(3, outline, sink);
    if (!o) return platform::forward_error(o);
    fill_cost = *f;
    line_cost = *o;
  } else {
    auto style = stroke_cost(stroke);
    if (!style) return platform::forward_error(style);
    auto c = draw_lines_cost(shape.size(), *style, sink.current_group_source(), {});
    if (!c) return platform::forward_error(c);
    line_cost = *c;
  }
  // Fill and outline are priced as a pair, so a budget that covers only one of them refuses the
  // symbol before the fill is pushed.
  auto total = add_paint_cost(fill_cost, line_cost);
  if (!total) return platform::forward_error(total);
  if (auto fits = sink.check_cost_with_bounds(*total); !fits) return fits;
  // The switch in the loop leaves any value other than 1, 2 or 3 unrotated, so values outside 0 to
  // 3 have to be stopped here.
  if (symbol->orientation < 0 || symbol->orientation > 3) {
    return std::unexpected(geometry_refusal("IEEE cardinal orientation differs"));
  }
  const NativeIntPoint anchor = native_int_point(symbol->graphical.location);
  const auto raw_mirror = record->common().kept_fields.get("Mirror");
  // Only the exact text "T" mirrors; an absent field or any other text does not.
  const bool mirror = raw_mirror == std::optional<std::string_view>("T");
  paint_ir::PointList points;
  if (!platform::try_reserve(points, shape.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const NativeIntPoint& offset : shape) {
    const double ax = anchor.x, ay = anchor.y;
    // The corner is added in wrapping 32-bit arithmetic and the anchor taken off again in double.
    // Normally this gives back the offset, as in 1000000 + 1200000 - 1000000 = 1200000; it differs
    // only when the sum wraps.
    const double dx = static_cast<double>(wrapping_add_i32(anchor.x, offset.x)) - ax;
    const double dy = static_cast<double>(wrapping_add_i32(anchor.y, offset.y)) - ay;
    double rx = dx, ry = dy;
    // The order is rotate, mirror, scale, then move to the anchor. With orientation 1, (1200000,
    // 800000) turns to (-800000, 1200000) and mirrors to (800000, 1200000); mirroring first would
    // give (-800000, -1200000) instead.
    switch (symbol->orientation) {
      case 1: rx = -dy, ry = dx; break;
      case 2: rx = -dx, ry = -dy; break;
      case 3: rx = dy, ry = -dx; break;
      default: break;
    }
    if (mirror) rx = -rx;
    if (s != 1.0F) rx *= s, ry *= s;
    auto mil = frame.map_point_mil(slot, rx + ax, ry + ay);
    if (!mil) return platform::forward_error(mil);
    points.push_back({mil->x, mil->y});
  }
  if (polygon) {
    // The fill takes a copy of the points because the outline still needs them, and it is pushed
    // first so that the outline lies on top.
    paint_ir::DrawPolygons filled{{points}, fill, sink.current_group_source()};
    if (auto pushed = sink.push_drawing_command(paint_ir::PaintCommand{std::move(filled), {}}, fill_cost); !pushed) {
      return pushed;
    }
    paint_ir::DrawPolygons outlined{{std::move(points)}, outline, sink.current_group_source()};
    return sink.push_drawing_command(paint_ir::PaintCommand{std::move(outlined), {}}, line_cost);
  }
  paint_ir::DrawLines lines{std::move(points), stroke, sink.current_group_source()};
  return sink.push_drawing_command(paint_ir::PaintCommand{std::move(lines), {}}, line_cost);
}

}  // namespace norvex::schematic
