/*
 * Paints one No-ERC marker into the sink as lines, a rectangle or a triangle, depending on the
 * record's symbol. The view is admitted and the record's kind checked first; then the colour, the
 * location and a row of orientation offsets are settled, and the symbol picks the shape.
 * Coordinates stay in whole fine units until the helpers map them through the view's frame. Lines
 * and triangles have their cost worked out before they are emitted. The first refusal ends the
 * painting and is handed to the caller.
 */
#include "schematic/source/source_view/no_erc_painter.hpp"

#include <array>
#include <cmath>
#include <span>

#include "core/checked_reserve.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "sch/primitives/no_erc_record.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

// Offsets from the marker's location: q1 and q2 are opposite corners of the check box, p1 and p2
// the two triangle corners away from the location.
struct Offsets {
  NativeIntPoint q1, q2, p1, p2;
};
// One row per orientation, each the row before it turned a quarter turn, (x, y) to (-y, x): p1
// (461879, -266666) becomes (266666, 461879). A change to one row must be carried through the
// other three.
constexpr std::array<Offsets, 4> kOffsets = {{
    {{200000, 200000}, {600000, 600000}, {461879, -266666}, {461879, 266666}},
    {{-200000, 200000}, {-600000, 600000}, {266666, 461879}, {-266666, 461879}},
    {{-200000, -200000}, {-600000, -600000}, {-461879, 266666}, {-461879, -266666}},
    {{200000, -200000}, {600000, -600000}, {-266666, -461879}, {266666, -461879}},
}};

// Adds with 32-bit wrapping, so a marker near the edge of the coordinate range wraps round instead
// of overflowing signed arithmetic.
NativeIntPoint marker_at(NativeIntPoint origin, std::int64_t dx, std::int64_t dy) {
  return NativeIntPoint{wrapping_add_i32(origin.x, dx), wrapping_add_i32(origin.y, dy)};
}

SourceRenderResult<paint_ir::Stroke> marker_stroke(Slot slot, const NativeShapeFrame& frame, std::int64_t width,
                                                   std::uint32_t color) {
  auto widths = frame.map_pen_width_any_sign(slot, width);
  if (!widths) return platform::forward_error(widths);
  return native_width_stroke(native_color_to_rgba_hex(color), *widths, frame.divisor);
}

// The cost is taken from the stroke before the builder runs, because the builder moves the stroke
// into the command. For the same reason it yields a complete command only on its first call.
// Points are mapped unchecked, so the view must have been admitted already.
SourceRenderResult<void> marker_lines(const SourceView& view, PaintSink& sink, paint_ir::Stroke stroke,
                                      std::span<const NativeIntPoint> points) {
  auto style = stroke_cost(stroke);
  if (!style) return platform::forward_error(style);
  auto cost = draw_lines_cost(points.size(), *style, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&] {
    return paint_ir::PaintCommand{
        paint_ir::DrawLines{map_native_points_unchecked(points, view.frame), std::move(stroke), sink.current_group_source()}, {}};
  });
}

SourceRenderResult<void> marker_triangle(const SourceView& view, PaintSink& sink, paint_ir::FilledPaint paint,
                                         std::span<const NativeIntPoint> points) {
  auto style = filled_paint_cost(paint);
  if (!style) return platform::forward_error(style);
  auto cost = draw_polygons_cost(points.size(), *style, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&] {
    return paint_ir::PaintCommand{
        paint_ir::DrawPolygons{{map_native_points_unchecked(points, view.frame)}, std::move(paint), sink.current_group_source()}, {}};
  });
}

// The corners may come in either order, so the half sizes use the absolute difference, taken in 64
// bits and capped at 2147483647. From x 200000 to 600000 the centre is 400000 and the half width
// 200000. If one corner has wrapped, the difference can be 4294567296, and the cap holds it to the
// 32-bit range.
SourceRenderResult<void> marker_box(Slot slot, const SourceView& view, PaintSink& sink, paint_ir::Stroke stroke,
                                    NativeIntPoint q1, NativeIntPoint q2) {
  const auto half = [](std::int32_t a, std::int32_t b) {
    const std::int64_t d = std::int64_t{b} - a;
    return static_cast<double>(std::min<std::int64_t>(d < 0 ? -d : d, 2147483647)) / 2;
  };
  const double cx = (static_cast<double>(q1.x) + q2.x) / 2;
  const double cy = (static_cast<double>(q1.y) + q2.y) / 2;
  return push_native_rectangle(slot, cx, cy, half(q1.x, q2.x), half(q1.y, q2.y), paint_ir::StrokePaint{std::move(stroke)},
                               view, sink);
}

}  // namespace

SourceRenderResult<void> paint_no_erc(Slot slot, const SourceView& view, PaintSink& sink, std::uint32_t color) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // The slot is compared with the view's count before the document is asked. A slot out of range,
  // a null record and a record of another kind all end in the same refusal below.
  const sch::SchRecord* record = slot < view_slot_count(view) ? view.document->record(slot) : nullptr;
  const sch::NoErcRecord* marker = record == nullptr ? nullptr : record->get_if<sch::SchRecordVariant::NoErc>();
  if (marker == nullptr) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"NoERC source kind differs"}});
  }
  const std::uint32_t shown = marker->is_active.value ? color : 0x808080;
  const NativeIntPoint at = native_int_point(marker->graphical.location);
  // The mask keeps the index inside the four rows: an orientation of 5 uses row 1.
  const Offsets& o = kOffsets[marker->orientation.value & 3];
  const auto point = [&](NativeIntPoint d) { return marker_at(at, d.x, d.y); };
  const auto cross = [&](std::int64_t half, std::int64_t pen) -> SourceRenderResult<void> {
    auto stroke = marker_stroke(slot, view.frame, pen, shown);
    if (!stroke) return platform::forward_error(stroke);
    const std::array<NativeIntPoint, 2> first = {marker_at(at, -half, -half), marker_at(at, half, half)};
    const std::array<NativeIntPoint, 2> second = {marker_at(at, -half, half), marker_at(at, half, -half)};
    if (auto drawn = marker_lines(view, sink, *stroke, first); !drawn) return drawn;
    return marker_lines(view, sink, std::move(*stroke), second);
  };
  switch (marker->symbol.value) {
    case 0: return cross(400000, 1000);
    case 1: return cross(400000, 50000);
    case 2: return cross(200000, 50000);
    case 3: {
      // Both strokes are made before anything is emitted, so a width that cannot be mapped leaves
      // no half-drawn symbol.
      auto stem = marker_stroke(slot, view.frame, 10000, shown);
      if (!stem) return platform::forward_error(stem);
      auto thick = marker_stroke(slot, view.frame, 50000, shown);
      if (!thick) return platform::forward_error(thick);
      const NativeIntPoint q1 = point(o.q1);
      const NativeIntPoint q2 = point(o.q2);
      const std::array<NativeIntPoint, 2> stem_points = {at, q1};
      if (auto drawn = marker_lines(view, sink, std::move(*stem), stem_points); !drawn) return drawn;
      if (auto drawn = marker_box(slot, view, sink, *thick, q1, q2); !drawn) return drawn;
      // The sum is taken in 64 bits because two 32-bit coordinates can overflow; the halved value
      // fits again.
      const std::int32_t cx = static_cast<std::int32_t>((std::int64_t{q1.x} + q2.x) / 2);
      const std::int32_t cy = static_cast<std::int32_t>((std::int64_t{q1.y} + q2.y) / 2);
      // The tick is centred in the box but does not turn with the orientation. Around a centre of
      // (400000, 400000) it runs from (250000, 433334) through (350000, 333334) to (550000,
      // 533334).
      const std::array<NativeIntPoint, 3> check = {NativeIntPoint{cx - 150000, cy + 33334},
                                                   NativeIntPoint{cx - 50000, cy - 66666},
                                                   NativeIntPoint{cx + 150000, cy + 133334}};
      return marker_lines(view, sink, std::move(*thick), check);
    }
    case 4: {
      auto outline = marker_stroke(slot, view.frame, 0, shown);
      if (!outline) return platform::forward_error(outline);
      const std::array<NativeIntPoint, 3> triangle = {at, point(o.p1), point(o.p2)};
      paint_ir::FilledPaint fill = paint_ir::PolygonFill{solid_brush(native_color_to_rgba_hex(shown)),
                                                         paint_ir::PaintFillRule::Alternate};
      // The fill goes first so that the outline lies on top of it.
      if (auto drawn = marker_triangle(view, sink, std::move(fill), triangle); !drawn) return drawn;
      return marker_triangle(view, sink, paint_ir::StrokePaint{std::move(*outline)}, triangle);
    }
    default:
      // An unknown symbol draws nothing and counts as success, though the view and record checks
      // above still apply to it.
      return {};
  }
}

}  // namespace norvex::schematic
