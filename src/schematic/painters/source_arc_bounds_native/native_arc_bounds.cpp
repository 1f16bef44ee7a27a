/*
 * Prepares integer boxes for circular and elliptical arcs and draws the elliptical ones as a
 * single arc command. Preparation stores the slot, the record's address and the angles beside the
 * box, and painting accepts the result only for that same slot and record. The two shapes use
 * different box rules: a circular arc gets a box from its endpoints and the axis points it passes,
 * an elliptical one a box built from whole quadrants around the centre. The overloads taking a
 * view admit it first, look up the record and hand over to the record versions.
 */
#include "schematic/painters/source_arc_bounds_native/native_arc_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "sch/primitives/shape_records.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;

struct DoubleBox {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
};

// Works on the angles as stored, without normalizing them, and picks for each side either the
// ellipse's extreme or the centre. The endpoints are never computed, so the box is coarser than
// the arc: 100 to 200 degrees touches quadrants 2 and 3 and gets the full left half. Wrapping
// arithmetic keeps extreme coordinates free of signed overflow.
void elliptical_box(PreparedArcBounds& bounds, std::int32_t cx, std::int32_t cy, std::int32_t r1, std::int32_t r2) {
  const double start = bounds.start_angle;
  const double end = bounds.end_angle;
  const std::int32_t far_right = wrapping_add_i32(cx, r1), far_left = wrapping_sub_i32(cx, r1);
  const std::int32_t far_top = wrapping_add_i32(cy, r2), far_bottom = wrapping_sub_i32(cy, r2);
  // A start above the end means the arc runs through 0 degrees. The left side can stay at the
  // centre only when both ends lie in the right half, as with 300 to 60.
  if (start > end) {
    bounds.right = far_right;
    bounds.top = far_top;
    bounds.bottom = far_bottom;
    bounds.left = start >= 270 && end <= 90 ? cx : far_left;
    return;
  }
  const bool q1 = start < 90;
  const bool q2 = start < 180 && end > 90;
  const bool q3 = start < 270 && end > 180;
  const bool q4 = end > 270;
  bounds.right = q1 || q4 ? far_right : cx;
  bounds.left = q2 || q3 ? far_left : cx;
  bounds.top = q1 || q2 ? far_top : cy;
  bounds.bottom = q3 || q4 ? far_bottom : cy;
}

// Brings an angle into 0 to 360 with both ends allowed. Positive whole turns become 360 and
// negative ones 0: 720 gives 360, -720 gives 0, 370 gives 10 and -30 gives 330.
SourceRenderResult<double> normalized_bounds_angle(std::uint64_t slot, double a) {
  if (a >= 0 && a <= 360) return a;
  const double magnitude = std::fabs(a);
  if (magnitude >= 72057594037927936.0) return refuse_appearance(slot, "unqualified_native_arc_bounds_angle");
  const double whole = std::trunc(magnitude);
  // The fraction is split off before the remainder and added back, so 725.5 becomes 5 + 0.5.
  const double m = std::fmod(whole, 360.0) + (magnitude - whole);
  if (a > 0) return m == 0 ? 360.0 : m;
  return m == 0 ? 0.0 : 360.0 - m;
}

// Expects an angle from 0 to 360 and returns 1 to 4, a boundary belonging to the quadrant it
// opens: 90 gives 2. Without the special case 360 would give 5, a value the quadrant loop below
// never reaches, so that loop would not end.
int arc_quadrant(double a) { return std::fabs(a - 360) < 0.001 ? 4 : static_cast<int>(std::floor(a / 90)) + 1; }

SourceRenderResult<void> circular_box(std::uint64_t slot, PreparedArcBounds& bounds, double cx, double cy, double r) {
  // The normalized angles stay local; `bounds` keeps the ones it came with.
  auto s = normalized_bounds_angle(slot, bounds.start_angle);
  if (!s) return platform::forward_error(s);
  auto e = normalized_bounds_angle(slot, bounds.end_angle);
  if (!e) return platform::forward_error(e);
  const DoubleBox circle{cx - r, cy - r, cx + r, cy + r};
  DoubleBox box;
  if (std::fabs(*s - *e) < 0.001) {
    // Coinciding angles draw the whole circle, so the box is the circle's.
    box = circle;
  } else {
    constexpr double kRadians = std::numbers::pi / 180;
    const double sx = cx + r * std::cos(*s * kRadians), sy = cy + r * std::sin(*s * kRadians);
    const double ex = cx + r * std::cos(*e * kRadians), ey = cy + r * std::sin(*e * kRadians);
    // std::min and std::max return their first argument when the second is NaN, so with a usable
    // value in first place a single NaN endpoint drops out.
    const double bx = std::isnan(sx) ? ex : sx, by = std::isnan(sy) ? ey : sy;
    box = {std::min(bx, ex), std::min(by, ey), std::max(bx, ex), std::max(by, ey)};
    const int qs = arc_quadrant(*s);
    const int qe = arc_quadrant(*e);
    if (qs == qe) {
      // Both ends in one quadrant mean either a short piece or nearly a full turn. From 10 to 80
      // the endpoints' box is enough; from 80 to 10 the arc passes all four axis points and needs
      // the circle's box. The x comparison confirms the order, since cosine falls over the upper
      // half and rises over the lower.
      const bool wraps = *s > *e && (((qs == 1 || qs == 2) && ex >= sx) || ((qs == 3 || qs == 4) && !(sx < ex)));
      if (wraps) box = circle;
    } else {
      // Each quadrant boundary passed counter-clockwise from the start's quadrant to the end's.
      for (int q = qs; q != qe; q = q % 4 + 1) {
        if (q == 1) box.top = circle.top;
        if (q == 2) box.left = circle.left;
        if (q == 3) box.bottom = circle.bottom;
        if (q == 4) box.right = circle.right;
      }
    }
  }
  std::int32_t* const out[] = {&bounds.left, &bounds.bottom, &bounds.right, &bounds.top};
  const double values[] = {box.left, box.bottom, box.right, box.top};
  for (int i = 0; i < 4; ++i) {
    const double rounded = std::round(values[i]);
    // Tested before the cast because converting an out-of-range double to an integer is undefined.
    // The negated form also refuses NaN.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
      return refuse_appearance(slot, "unqualified_native_arc_bounds_cast");
    }
    *out[i] = static_cast<std::int32_t>(rounded);
  }
  return {};
}

}  // namespace

SourceRenderResult<PreparedArcBounds> prepare_arc_bounds(std::uint64_t slot, const sch::SchRecord& record) {
  const sch::ArcRecord* arc = record.variant() == V::Arc ? record.get_if<V::Arc>() : record.get_if<V::EllipticalArc>();
  if (arc == nullptr) return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"arc bounds source family differs"}});
  PreparedArcBounds bounds;
  // The address is kept and later compared, so the record must outlive the bounds, and an equal
  // copy at another address will not match.
  bounds.record = &record;
  bounds.position = slot;
  bounds.start_angle = arc->start_angle.value;
  bounds.end_angle = arc->end_angle.value;
  if (!std::isfinite(bounds.start_angle) || !std::isfinite(bounds.end_angle)) {
    return refuse_appearance(slot, "unqualified_native_arc_bounds_angle");
  }
  // Equal angles mean a full turn. Without this, 30 to 30 on an elliptical arc would get the box
  // of the first quadrant only. The raw values are compared, so 10 and 370 pass through unchanged.
  if (std::fabs(bounds.start_angle - bounds.end_angle) < 0.001) {
    bounds.start_angle = 0;
    bounds.end_angle = 360;
  }
  const NativeIntPoint centre = native_int_point(arc->graphical.location);
  const std::int32_t radius = native_coordinate(arc->radius);
  if (record.variant() == V::EllipticalArc) {
    elliptical_box(bounds, centre.x, centre.y, radius, native_coordinate(arc->secondary_radius));
    return bounds;
  }
  if (auto boxed = circular_box(slot, bounds, centre.x, centre.y, radius); !boxed) return platform::forward_error(boxed);
  return bounds;
}

SourceRenderResult<void> paint_native_elliptical_arc(std::uint64_t slot, const sch::SchRecord& record,
                                                     const NativeShapeFrame& frame, std::uint32_t color,
                                                     const PreparedArcBounds& bounds, PaintSink& sink) {
  // Stops bounds prepared for one arc from being drawn with another's radii and centre.
  if (bounds.position != slot || bounds.record != &record) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"arc bounds belong to another source"}});
  }
  const sch::EllipticalArcRecord* arc = record.get_if<V::EllipticalArc>();
  if (arc == nullptr) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"prepared elliptical arc source family differs"}});
  }
  auto s = normalize_native_angle(slot, bounds.start_angle);
  if (!s) return platform::forward_error(s);
  auto e = normalize_native_angle(slot, bounds.end_angle);
  if (!e) return platform::forward_error(e);
  return emit_native_elliptical_arc(slot, frame, *arc, color, *s, *e, sink);
}

SourceRenderResult<void> emit_native_elliptical_arc(std::uint64_t slot, const NativeShapeFrame& frame,
                                                    const sch::EllipticalArcRecord& arc, std::uint32_t color,
                                                    float start, float end, PaintSink& sink) {
  const std::int32_t r1 = native_coordinate(arc.radius);
  const std::int32_t r2 = native_coordinate(arc.secondary_radius);
  // Comes before the frame and angle checks, so an arc without extent succeeds and draws nothing
  // even where those would refuse.
  if (r1 <= 0 || r2 <= 0) return {};
  if (!frame.flip_y) return refuse_appearance(slot, "unsupported_native_font_frame");
  if (!std::isfinite(start) || !std::isfinite(end)) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{"native font angle is nonfinite"}});
  }
  auto stroke = class_pen_stroke(slot, frame, native_color_to_rgba_hex(color), arc.line_width, 0);
  if (!stroke) return platform::forward_error(stroke);
  auto style = stroke_cost(*stroke);
  if (!style) return platform::forward_error(style);
  // The cost is worked out before emitting, while `stroke` is still intact; the callback moves it
  // into the command.
  auto cost = draw_arc_cost(*style, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&]() -> SourceRenderResult<paint_ir::PaintCommand> {
    const NativeIntPoint centre = native_int_point(arc.graphical.location);
    auto centre_mil = frame.map_point_mil(slot, centre.x, centre.y);
    if (!centre_mil) return platform::forward_error(centre_mil);
    // The command takes full width and height, so the radii are doubled.
    auto width = frame.map_pen_width(slot, wrapping_mul_i32(r1, 2));
    if (!width) return platform::forward_error(width);
    auto height = frame.map_pen_width(slot, wrapping_mul_i32(r2, 2));
    if (!height) return platform::forward_error(height);
    float sweep = static_cast<float>(end - start);
    // Keeps the sweep counter-clockwise across 0 degrees: 300 to 60 gives -240, then 120.
    if (sweep < 0) sweep = static_cast<float>(sweep + 360.0f);
    return paint_ir::PaintCommand{
        paint_ir::DrawArc{{centre_mil->x, centre_mil->y}, width->transformed_width_mil, height->transformed_width_mil,
                          std::fmod(start, 360.0f), sweep, *std::move(stroke), sink.current_group_source()},
        {}};
  });
}

SourceRenderResult<PreparedArcBounds> prepare_arc_bounds(Slot slot, const SourceView& view) {
  // Admission has to come first, as the next step dereferences the view's document.
  if (auto admitted = admit_view(view); !admitted) return platform::forward_error(admitted);
  const sch::SchRecord* record = view.document->record(slot);
  if (record == nullptr) return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"arc bounds source is absent"}});
  return prepare_arc_bounds(slot, *record);
}

SourceRenderResult<void> paint_native_elliptical_arc(Slot slot, const SourceView& view, std::uint32_t color,
                                                     const PreparedArcBounds& bounds, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  if (record == nullptr) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"arc bounds belong to another source"}});
  }
  return paint_native_elliptical_arc(slot, *record, view.frame, color, bounds, sink);
}

}  // namespace norvex::schematic
