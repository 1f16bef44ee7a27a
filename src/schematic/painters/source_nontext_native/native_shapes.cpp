/*
 * Turns closed shapes and arcs into sink commands. For a closed shape, shape_geometry reduces the
 * record to one ShapeGeometry, from which paint_native_shape derives pen, rectangle and paints.
 * For an arc, paint_native_arc checks the prepared bounds, normalises the angles and passes a
 * description to emit_native_arc. Both paths have the summed cost tested and the frame mapping
 * finished before the first push, so those refusals leave nothing half drawn. The SourceView
 * overloads admit the view, look up the record and delegate.
 */
#include "schematic/painters/source_nontext_native/native_shapes.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using V = sch::SchRecordVariant;

// Common form of the four closed shapes, in native coordinates before the frame is applied. Fields
// a family does not set keep these defaults: line style 0, round join, opaque fill.
struct ShapeGeometry {
  double cx = 0;
  double cy = 0;
  double half_width = 0;
  double half_height = 0;
  double radius_x = 0;
  double radius_y = 0;
  std::int64_t line_width = 0;
  std::int64_t line_style = 0;
  paint_ir::LineJoin join = paint_ir::LineJoin::Round;
  bool solid = false;
  bool transparent = false;
  bool empty = false;  // nothing to draw
};

// Half of the wrapped 32-bit difference's magnitude.
double half_span(std::int32_t a, std::int32_t b) {
  // The subtraction wraps: from -2000000000 to 2000000000 it gives -294967296, and the half span
  // is 147483648. Negating as unsigned also covers the lowest 32-bit value, whose magnitude has no
  // signed form.
  const std::int32_t difference = wrapping_sub_i32(b, a);
  const std::uint32_t magnitude =
      difference < 0 ? static_cast<std::uint32_t>(0) - static_cast<std::uint32_t>(difference) : static_cast<std::uint32_t>(difference);
  return static_cast<double>(magnitude) / 2;
}

ShapeGeometry box_geometry(const sch::SchPoint& location, const sch::SchPoint& corner) {
  const NativeIntPoint a = native_int_point(location);
  const NativeIntPoint b = native_int_point(corner);
  ShapeGeometry g;
  g.half_width = half_span(a.x, b.x);
  g.half_height = half_span(a.y, b.y);
  // The sum is taken in 64 bits and does not wrap, unlike the sizes above; halving as double keeps
  // a half unit, so 10 and 15 give 12.5.
  g.cx = static_cast<double>(static_cast<std::int64_t>(a.x) + b.x) / 2;
  g.cy = static_cast<double>(static_cast<std::int64_t>(a.y) + b.y) / 2;
  return g;
}

double half_of_doubled(std::int32_t radius) {
  // Doubling wraps before the magnitude is taken: -3 gives 3, but 1500000000 doubles to
  // -1294967296 and gives 647483648.
  return static_cast<double>(std::llabs(static_cast<long long>(wrapping_mul_i32(radius, 2)))) / 2;
}

SourceRenderResult<ShapeGeometry> shape_geometry(std::uint64_t slot, const sch::SchRecord& record) {
  switch (record.variant()) {
    case V::Ellipse: {
      const sch::EllipseRecord& e = *record.get_if<V::Ellipse>();
      const std::int32_t r1 = native_coordinate(e.radius);
      const std::int32_t r2 = native_coordinate(e.secondary_radius);
      ShapeGeometry g;
      // Tested after conversion, so a radius that converts to 0 counts as empty as well.
      if (r1 == 0 || r2 == 0) {
        g.empty = true;
        return g;
      }
      const NativeIntPoint centre = native_int_point(e.graphical.location);
      g.cx = centre.x;
      g.cy = centre.y;
      g.half_width = g.radius_x = half_of_doubled(r1);
      g.half_height = g.radius_y = half_of_doubled(r2);
      g.line_width = e.line_width;
      g.solid = e.is_solid;
      g.transparent = e.transparent;
      return g;
    }
    case V::RoundRectangle: {
      const sch::RoundRectangleRecord& r = *record.get_if<V::RoundRectangle>();
      ShapeGeometry g = box_geometry(r.graphical.location, r.corner);
      // Zero width or height suppresses this family entirely, whereas Rectangle and TextFrame keep
      // their outline even when flat.
      g.empty = g.half_width == 0 || g.half_height == 0;
      g.radius_x = native_coordinate(r.corner_x_radius);
      g.radius_y = native_coordinate(r.corner_y_radius);
      g.line_width = r.line_width;
      g.solid = r.is_solid;
      return g;
    }
    case V::Rectangle: {
      const sch::RectangleRecord& r = *record.get_if<V::Rectangle>();
      ShapeGeometry g = box_geometry(r.graphical.location, r.corner);
      g.line_width = r.line_width;
      // Rectangle alone passes its own line style on; the other families draw with style 0.
      g.line_style = r.line_style;
      g.join = paint_ir::LineJoin::Miter;
      g.solid = r.is_solid;
      g.transparent = r.transparent;
      return g;
    }
    case V::TextFrame: {
      const sch::TextFrameRecord& t = *record.get_if<V::TextFrame>();
      ShapeGeometry g = box_geometry(t.graphical.location, t.corner);
      g.line_width = t.line_width;
      g.join = paint_ir::LineJoin::Miter;
      g.solid = t.is_solid;
      return g;
    }
    default:
      return std::unexpected(
          SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unsupported_direct_native_shape_source"}});
  }
}

// Expects text ending in two alpha digits: #00ff00ff becomes #00ff007d, about 49 percent opaque.
// With fewer than two characters the position would wrap and replace would throw.
std::string translucent(std::string color_text) {
  color_text.replace(color_text.size() - 2, 2, "7d");
  return color_text;
}

}  // namespace

SourceRenderResult<void> paint_native_shape(std::uint64_t slot, const sch::SchRecord& record,
                                            const NativeShapeFrame& frame, PaintSink& sink, std::uint32_t stroke_color,
                                            std::uint32_t fill_color, bool see_through) {
  auto geometry = shape_geometry(slot, record);
  if (!geometry) return platform::forward_error(geometry);
  const ShapeGeometry& g = *geometry;
  // Leaves before pen and frame are consulted, so an empty shape succeeds even with a frame that
  // would be refused.
  if (g.empty) return {};
  auto stroke = class_pen_stroke(slot, frame, native_color_to_rgba_hex(stroke_color), g.line_width, g.line_style);
  if (!stroke) return platform::forward_error(stroke);
  // Replaces the join set by class_pen_stroke: mitred for Rectangle and TextFrame, round for the
  // others.
  stroke->line_join = g.join;
  auto rect = frame.map_rounded_rect(slot, g.cx, g.cy, g.half_width, g.half_height, g.radius_x, g.radius_y);
  if (!rect) return platform::forward_error(rect);

  std::array<paint_ir::Paint, 2> paints;
  std::size_t count = 0;
  if (g.solid) {
    std::string fill_text = native_color_to_rgba_hex(fill_color);
    // Needs both the record's flag and the page's; with either missing the fill keeps its alpha of
    // ff.
    if (g.transparent && see_through) fill_text = translucent(std::move(fill_text));
    paints[count++] = paint_ir::FillPaint{solid_brush(std::move(fill_text))};
  }
  // The stroke is moved from here and must not be read again. Without a fill this paint takes
  // index 0 and the second entry stays unused, which is why the loops below stop at count.
  paints[count++] = paint_ir::StrokePaint{*std::move(stroke)};

  std::array<PaintCost, 2> costs;
  for (std::size_t i = 0; i < count; ++i) {
    auto cost = rounded_rect_paint_cost(paints[i], sink);
    if (!cost) return platform::forward_error(cost);
    costs[i] = *cost;
  }
  auto total = sum_paint_costs(std::span<const PaintCost>(costs.data(), count));
  if (!total) return platform::forward_error(total);
  // The budget is tested for the pair, so a fill cannot go in and its outline then fail for want
  // of room.
  if (auto fits = check_run_cost(sink, *total); !fits) return fits;
  for (std::size_t i = 0; i < count; ++i) {
    if (auto pushed = emit_native_rounded_rect(sink, *rect, paints[i]); !pushed) return pushed;
  }
  return {};
}

// Works by repeated single-precision steps: 725 goes to 365 and then 5, -30 to 330. Both 0 and 360
// are left as they are, so callers must treat them as one direction themselves. A tiny negative
// such as -1e-10 rounds up to 360.
SourceRenderResult<float> normalize_native_angle(std::uint64_t slot, double angle) {
  float s = static_cast<float>(angle);
  if (!std::isfinite(s)) return refuse_appearance(slot, "nonfinite_derived_value");
  while (s > 360.0f || s < 0.0f) {
    const float next = s > 360.0f ? static_cast<float>(s + -360.0f) : static_cast<float>(s + 360.0f);
    // At 1e30 a step of 360 is lost in rounding; without this test the loop would never end.
    if (next == s) return refuse_appearance(slot, "unsupported_native_angle_normalization");
    s = next;
  }
  return s;
}

SourceRenderResult<void> paint_native_arc(std::uint64_t slot, const sch::SchRecord& record,
                                          const NativeShapeFrame& frame, PaintSink& sink, std::uint32_t color,
                                          const PreparedArcBounds& bounds) {
  // Identity is by address and slot, so an equal copy of the record does not match.
  if (bounds.position != slot || bounds.record != &record) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"arc bounds belong to another source"}});
  }
  const sch::ArcRecord* arc = record.get_if<V::Arc>();
  if (arc == nullptr) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"prepared arc source family differs"}});
  }
  auto s = normalize_native_angle(slot, bounds.start_angle);
  if (!s) return platform::forward_error(s);
  auto e = normalize_native_angle(slot, bounds.end_angle);
  if (!e) return platform::forward_error(e);
  NativeArcDescription description;
  description.start = *s;
  description.end = *e;
  // Compared after normalising: 90 and 450 both become 90 and count as full, as do 0 and 720,
  // which become 0 and 360.
  description.full_circle = *s == *e || (*s == 0.0f && *e == 360.0f) || (*s == 360.0f && *e == 0.0f);
  description.radius = native_coordinate(arc->radius);
  return emit_native_arc(slot, frame, sink, color, record, description);
}

// Needs angles already within 0 to 360, as paint_native_arc delivers them. The radius decides what
// is drawn: above 0 an arc command, at 0 or below just the outline of a full circle, and for a
// plain arc nothing.
SourceRenderResult<void> emit_native_arc(std::uint64_t slot, const NativeShapeFrame& frame, PaintSink& sink,
                                         std::uint32_t color, const sch::SchRecord& record,
                                         const NativeArcDescription& description) {
  const sch::ArcRecord* arc = record.get_if<V::Arc>();
  if (arc == nullptr) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"prepared arc source family differs"}});
  }
  auto stroke = class_pen_stroke(slot, frame, native_color_to_rgba_hex(color), arc->line_width, 0);
  if (!stroke) return platform::forward_error(stroke);
  // Holds a copy, which lets the arc command at the end move the original stroke away.
  const paint_ir::Paint stroke_paint = paint_ir::StrokePaint{*stroke};
  const std::int64_t r = description.radius;
  PaintCost total;
  if (description.full_circle) {
    auto circle = rounded_rect_paint_cost(stroke_paint, sink);
    if (!circle) return platform::forward_error(circle);
    total = *circle;
  }
  if (r > 0) {
    auto style = stroke_cost(*stroke);
    if (!style) return platform::forward_error(style);
    auto arc_cost = draw_arc_cost(*style, sink.current_group_source(), {});
    if (!arc_cost) return platform::forward_error(arc_cost);
    auto sum = add_paint_cost(total, *arc_cost);
    if (!sum) return platform::forward_error(sum);
    total = *sum;
  }
  if (auto fits = check_run_cost(sink, total); !fits) return fits;

  const NativeIntPoint centre = native_int_point(arc->graphical.location);
  double diameter = 0;
  MilPoint centre_mil;
  if (r > 0) {
    if (!frame.supports_widths()) return refuse_appearance(slot, "unsupported_native_shape_frame");
    // The diameter goes through the pen-width mapping, giving one length for width and height
    // alike; 2 * r is computed in 64 bits and does not wrap. This runs before the outline is
    // pushed, so a refusal here leaves no lone outline.
    auto widths = frame.map_pen_width(slot, 2 * r);
    if (!widths) return platform::forward_error(widths);
    diameter = widths->transformed_width_mil;
    auto mapped = frame.map_point_mil(slot, centre.x, centre.y);
    if (!mapped) return platform::forward_error(mapped);
    if (!std::isfinite(mapped->x) || !std::isfinite(mapped->y)) {
      return refuse_appearance(slot, "nonfinite_derived_value");
    }
    centre_mil = *mapped;
  }
  if (description.full_circle) {
    const double radius = static_cast<double>(r);
    auto rect = frame.map_rounded_rect(slot, centre.x, centre.y, radius, radius, radius, radius);
    if (!rect) return platform::forward_error(rect);
    if (auto pushed = emit_native_rounded_rect(sink, *rect, stroke_paint); !pushed) return pushed;
  }
  if (r > 0) {
    auto style = stroke_cost(*stroke);
    auto cost = draw_arc_cost(*style, sink.current_group_source(), {});
    if (!cost) return platform::forward_error(cost);
    // Folds a start of 360 to 0; the sweep below still uses the unfolded angles.
    const float start = std::fmod(description.start, 360.0f);
    float sweep = static_cast<float>(description.end - description.start);
    // From 350 to 10 the difference is -340 and the sweep 20; 0 to 360 stays 360; equal angles
    // give 0, where the outline above supplies the circle.
    if (sweep < 0) sweep = static_cast<float>(sweep + 360.0f);
    return sink.emit(*cost, [&] {
      return paint_ir::PaintCommand{paint_ir::DrawArc{{centre_mil.x, centre_mil.y}, diameter, diameter, start, sweep,
                                                      *std::move(stroke), sink.current_group_source()},
                                    {}};
    });
  }
  return {};
}

SourceRenderResult<void> paint_native_shape(Slot slot, const SourceView& view, PaintSink& sink, std::uint32_t stroke_color,
                                            std::uint32_t fill_color) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  if (record == nullptr) return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"shape slot is absent"}});
  return paint_native_shape(slot, *record, view.frame, sink, stroke_color, fill_color, printed_by_later_release(view));
}

SourceRenderResult<void> paint_native_arc(Slot slot, const SourceView& view, PaintSink& sink, std::uint32_t color,
                                          const PreparedArcBounds& bounds) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  // An absent slot gets the same refusal as bounds of another record.
  if (record == nullptr) {
    return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"arc bounds belong to another source"}});
  }
  return paint_native_arc(slot, *record, view.frame, sink, color, bounds);
}

}  // namespace norvex::schematic
