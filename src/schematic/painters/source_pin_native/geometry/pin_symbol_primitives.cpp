/*
 * Turns the lines, triangles, arcs and discs of a pin symbol into paint commands and widens the
 * frame's extent by what they cover. Each primitive first works out its style and cost from data
 * that needs no mapped points, and a callback then maps the points and makes the command. The
 * destination decides where it goes: straight into the sink, or into a deferred list that keeps a
 * running total of costs. flush_deferred_pin_commands later replays such a list into the sink
 * inside one source group.
 */
#include "schematic/painters/source_pin_native/geometry/pin_symbol_primitives.hpp"

#include "schematic/paint_sink/accounting/render_refusals.hpp"

#include <algorithm>
#include <cmath>

#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "platform/forward_error.hpp"
#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::schematic {

namespace {

using Error = SourceRenderError;
using paint_ir::PaintCommand;


struct Mapped {
  paint_ir::PointList points;
};

// The local point turned and mirrored about the frame's origin, in native double coordinates.
std::pair<double, double> frame_point(const SymbolFrame& frame, double x, double y) {
  const double dx = (x - frame.origin.x) * frame.x_factor;
  const double dy = (y - frame.origin.y) * frame.y_factor;
  double rx = dx, ry = dy;
  // The mirror factors are already applied, and the quarter turn comes second; symbol_arc_angles
  // uses the same order, and the two must agree or arcs part from their lines. In quadrant 1 the
  // offset (1, 0) becomes (0, 1). The mask keeps the low two bits, so 5 acts as 1.
  switch (frame.quadrant & 3) {
    case 1: rx = -dy; ry = dx; break;
    case 2: rx = -dx; ry = -dy; break;
    case 3: rx = dy; ry = -dx; break;
    default: break;
  }
  return {rx + frame.origin.x, ry + frame.origin.y};
}

SourceRenderResult<DevicePoint> device_of(SymbolFrame& frame, double x, double y) {
  const auto [nx, ny] = frame_point(frame, x, y);
  if (!std::isfinite(nx) || !std::isfinite(ny)) return std::unexpected(geometry_refusal("nonfinite native point input"));
  return frame.view->frame.map_point(frame.slot, nx, ny);
}

SourceRenderResult<paint_ir::PointList> map_points(SymbolFrame& frame, std::span<const NativeIntPoint> points) {
  paint_ir::PointList out;
  if (!platform::try_reserve(out, points.size())) {
    return std::unexpected(SourceRenderError{SourceRenderError::Limit{"canonical_byte_limit"}});
  }
  for (const NativeIntPoint& p : points) {
    auto device = device_of(frame, p.x, p.y);
    if (!device) return platform::forward_error(device);
    // The extent is kept in device units while the returned points are in mils. It grows point by
    // point, so a refusal at a later point leaves it widened by the earlier ones.
    frame.extent.widen(device->x, device->y);
    const MilPoint mil = frame.view->frame.device_to_mil(*device);
    out.push_back({mil.x, mil.y});
  }
  return out;
}

paint_ir::SharedPaintSource command_source_of(const SymbolDestination& destination) {
  // Deferred commands carry the list's source, the same one flush_deferred_pin_commands opens
  // their group with; direct commands carry the source of the group now open in the sink.
  return destination.deferred != nullptr ? destination.deferred->source() : destination.sink->current_group_source();
}

// One added turn is enough because the callers pass results of fmod by 360, which lie strictly
// between -360 and 360: -30 becomes 330.
float norm(float v) { return v < 0 ? v + 360.0F : v; }

// The start and end angle of a symbol arc after the frame's mirror and quadrant.
std::pair<float, float> symbol_arc_angles(const SymbolFrame& frame, double start, double end) {
  float a0 = static_cast<float>(start);
  float a1 = static_cast<float>(end);
  // A full circle skips the mirror, since reducing its angles modulo 360 would bring 0 and 360
  // together and leave no sweep.
  if (!(std::fabs(a1 - a0 - 360.0F) <= 0.01F)) {
    if (frame.x_factor < 0) {
      a0 = norm(std::fmod(180.0F - a0, 360.0F));
      // With both mirrors the result is a half turn: for 30 to 60, the start goes 30, 150, 210 and
      // the end goes 60, -120, 240.
      if (frame.y_factor < 0) {
        a0 = norm(std::fmod(-a0, 360.0F));
        a1 = -norm(std::fmod(180.0F - a1, 360.0F));
      } else {
        a1 = 180.0F - a1;
      }
      a1 = norm(std::fmod(a1, 360.0F));
    } else if (frame.y_factor < 0) {
      a0 = norm(std::fmod(-a0, 360.0F));
      a1 = norm(std::fmod(-a1, 360.0F));
    }
    // A single mirror reverses the direction of the arc, so its ends change places: 30 to 60
    // mirrored in x gives 150 and 120, then 120 to 150. Two mirrors cancel and need no swap.
    if (frame.x_factor * frame.y_factor < 0) std::swap(a0, a1);
  }
  // The same turn is added to both ends, so the sweep is unchanged; the sums may pass 360 and are
  // not reduced here.
  const float turn = 90.0F * static_cast<float>(frame.quadrant & 3);
  return {a0 + turn, a1 + turn};
}

// The device box of the arc: its two ends and the axis points it passes.
void widen_by_arc(SymbolExtent& extent, DevicePoint centre, float a, float b, float s, float e) {
  // A zero half axis would be a divisor below, so such an arc counts as its centre alone.
  if (a == 0 || b == 0) {
    extent.widen(centre.x, centre.y);
    return;
  }
  const auto at = [&](float c, float sn) {
    // The distance from the centre to the ellipse along the direction (c, sn). With a = 2 and b =
    // 1 it is 2 along x and 1 along y.
    const float r = 1.0F / std::sqrt((c / a) * (c / a) + (sn / b) * (sn / b));
    extent.widen(centre.x + r * c, centre.y + r * sn);
  };
  // The angles change sign because the frame flips y, which emit_symbol_arc checks before it calls
  // this.
  const float sd = -s;
  const float ed = -e;
  // The inner fmod can be negative, so a turn is added and reduced again to give a value from 0 up
  // to 360: -30 becomes 330.
  const float k = std::fmod(std::fmod(sd, 360.0F) + 360.0F, 360.0F);
  const float m = std::fmod(std::fmod(ed, 360.0F) + 360.0F, 360.0F);
  const auto radians = [](float deg) { return static_cast<float>(static_cast<double>(deg) * 0.017453292519943295); };
  const float rs = radians(sd);
  const float re = radians(ed);
  at(std::cos(rs), std::sin(rs));
  at(std::cos(re), std::sin(re));
  for (int i = 0; i < 4; ++i) {
    const float axis = 90.0F * static_cast<float>(i);
    // After the sign change the arc runs upward from m, its end, to k, its start. Angles 30 to 120
    // give k = 330 and m = 240, so just the axis at 270 is passed. When m is not below k the arc
    // wraps through zero; a full circle has both at 0 and takes all four axes.
    const bool inside = m < k ? (axis >= m && axis <= k) : (axis >= m || axis <= k);
    // The single-precision cosine and sine of the multiple of 90 degrees (cos 90 is not 0).
    const float theta = radians(axis);
    if (inside) at(std::cos(theta), std::sin(theta));
  }
}

}  // namespace

void SymbolExtent::widen(float x, float y) {
  // The first point sets all four bounds, so whatever they held before does not count.
  if (!present) {
    present = true;
    min_x = max_x = x;
    min_y = max_y = y;
    return;
  }
  min_x = std::min(min_x, x);
  min_y = std::min(min_y, y);
  max_x = std::max(max_x, x);
  max_y = std::max(max_y, y);
}

void SymbolExtent::widen(const SymbolExtent& other) {
  // An extent without points has no meaningful bounds and must not widen this one.
  if (!other.present) return;
  widen(other.min_x, other.min_y);
  widen(other.max_x, other.max_y);
}

SourceRenderResult<std::size_t> DeferredPinCommands::next_capacity() const {
  const std::size_t current = commands_.capacity();
  // Growth doubles from a minimum of 4: 4, 8, 16. The limit is tested against the new capacity and
  // not the number of commands, so a doubling that passes it is refused even if one more command
  // would have fitted.
  const std::size_t next = std::max<std::size_t>({current * 2, commands_.size() + 1, 4});
  if (next > kMaxCommands) return std::unexpected(limit_refusal("native_pin_inner_allocation"));
  return next;
}

SourceRenderResult<void> DeferredPinCommands::append(PaintCommand command, const PaintCost& cost) {
  auto total = add_paint_cost(total_, cost);
  if (!total) return platform::forward_error(total);
  if (commands_.size() == commands_.capacity()) {
    auto next = next_capacity();
    if (!next) return platform::forward_error(next);
    core::reserve_bounded(commands_, *next);
  }
  commands_.emplace_back(std::move(command), cost);
  // Stored once the command is in the list, so a refusal above leaves both the list and its total
  // as they were.
  total_ = *total;
  return {};
}

SourceRenderResult<paint_ir::Stroke> symbol_stroke(const SymbolFrame& frame) {
  auto widths = frame.view->frame.map_pen_width(frame.slot, frame.pen_width);
  if (!widths) return platform::forward_error(widths);
  return native_width_stroke(native_color_to_rgba_hex(frame.color), *widths, frame.view->frame.divisor);
}

SourceRenderResult<void> check_symbol_budget(const SymbolDestination& destination, const PaintCost& cost) {
  if (destination.deferred == nullptr) {
    // The check works on a copy, so the caller's cost, which is pushed with the command later,
    // stays as it is.
    PaintCost checked = cost;
    return destination.sink->check_cost_with_bounds(checked);
  }
  const DeferredPinCommands& list = *destination.deferred;
  // Repeats the growth test of append() ahead of time, so a list that cannot grow refuses before a
  // command is made for it.
  if (list.size() == list.capacity()) {
    if (auto next = list.next_capacity(); !next) return platform::forward_error(next);
  }
  auto total = add_paint_cost(list.total(), cost);
  if (!total) return platform::forward_error(total);
  // Whether the sink could take the whole list with the new command now.
  return destination.sink->check_cost_with_bounds(*total);
}

SourceRenderResult<void> push_symbol_command(const SymbolDestination& destination, PaintCommand command,
                                             const PaintCost& cost) {
  // Groups are opened and closed through the sink's own begin_group and end_group, so a group
  // command is refused here for both destinations.
  if (std::holds_alternative<paint_ir::BeginGroup>(command.kind) ||
      std::holds_alternative<paint_ir::EndGroup>(command.kind)) {
    return std::unexpected(invalid_source_refusal("group commands require their owning operation"));
  }
  if (destination.deferred != nullptr) return destination.deferred->append(std::move(command), cost);
  return destination.sink->push_command(std::move(command), cost, 0);
}

namespace {

// One primitive's command: its cost checked against the destination first, then the command
// made and appended. Straight into the sink this is the sink's own emit.
template <class Make>
SourceRenderResult<void> emit_symbol_command(const SymbolDestination& destination, const PaintCost& cost, Make&& make) {
  if (destination.deferred == nullptr) return destination.sink->emit(cost, make);
  if (auto fits = check_symbol_budget(destination, cost); !fits) return fits;
  auto command = make();
  if (!command) return platform::forward_error(command);
  return push_symbol_command(destination, std::move(*command), cost);
}

}  // namespace

SourceRenderResult<void> emit_symbol_lines(SymbolFrame& frame, std::span<const NativeIntPoint> points) {
  auto stroke = symbol_stroke(frame);
  if (!stroke) return platform::forward_error(stroke);
  auto style = stroke_cost(*stroke);
  if (!style) return platform::forward_error(style);
  paint_ir::SharedPaintSource source = command_source_of(frame.destination);
  auto cost = draw_lines_cost(points.size(), *style, source, {});
  if (!cost) return platform::forward_error(cost);
  // The callback moves the stroke and the source into the command, so it can make a valid command
  // just once. map_points returns one point for each input point, which is why the cost above
  // could be taken from the count alone.
  return emit_symbol_command(frame.destination, *cost, [&]() -> SourceRenderResult<PaintCommand> {
    auto mapped = map_points(frame, points);
    if (!mapped) return platform::forward_error(mapped);
    return PaintCommand{paint_ir::DrawLines{std::move(*mapped), std::move(*stroke), std::move(source)}, {}};
  });
}

SourceRenderResult<void> emit_symbol_triangle(SymbolFrame& frame, const std::array<NativeIntPoint, 3>& points,
                                              bool filled) {
  paint_ir::FilledPaint paint;
  if (filled) {
    paint = paint_ir::PolygonFill{solid_brush(native_color_to_rgba_hex(frame.fill_color)),
                                  paint_ir::PaintFillRule::Alternate};
  } else {
    auto stroke = symbol_stroke(frame);
    if (!stroke) return platform::forward_error(stroke);
    paint = paint_ir::StrokePaint{std::move(*stroke)};
  }
  auto style = filled_paint_cost(paint);
  if (!style) return platform::forward_error(style);
  paint_ir::SharedPaintSource source = command_source_of(frame.destination);
  auto cost = draw_polygons_cost(3, *style, source, {});
  if (!cost) return platform::forward_error(cost);
  return emit_symbol_command(frame.destination, *cost, [&]() -> SourceRenderResult<PaintCommand> {
    auto mapped = map_points(frame, points);
    if (!mapped) return platform::forward_error(mapped);
    return PaintCommand{paint_ir::DrawPolygons{{std::move(*mapped)}, std::move(paint), std::move(source)}, {}};
  });
}

SourceRenderResult<void> emit_symbol_arc(SymbolFrame& frame, NativeIntPoint centre, std::int32_t radius_x,
                                         std::int32_t radius_y, double start_degrees, double end_degrees) {
  // A horizontal radius below 1 draws nothing and counts as success, so it does not stop the rest
  // of the symbol.
  if (radius_x < 1) return {};
  auto stroke = symbol_stroke(frame);
  if (!stroke) return platform::forward_error(stroke);
  auto style = stroke_cost(*stroke);
  if (!style) return platform::forward_error(style);
  paint_ir::SharedPaintSource source = command_source_of(frame.destination);
  auto cost = draw_arc_cost(*style, source, {});
  if (!cost) return platform::forward_error(cost);
  return emit_symbol_command(frame.destination, *cost, [&]() -> SourceRenderResult<PaintCommand> {
    auto device = device_of(frame, centre.x, centre.y);
    if (!device) return platform::forward_error(device);
    const NativeShapeFrame& shape = frame.view->frame;
    // The diameter is formed in 64 bits, as doubling a radius of 2000000000 would overflow 32.
    auto width = shape.map_pen_width(frame.slot, std::int64_t{radius_x} * 2);
    if (!width) return platform::forward_error(width);
    auto height = shape.map_pen_width(frame.slot, std::int64_t{radius_y} * 2);
    if (!height) return platform::forward_error(height);
    const auto [s, e] = symbol_arc_angles(frame, start_degrees, end_degrees);
    if (!shape.flip_y) return std::unexpected(appearance_refusal(frame.slot, "unsupported_native_font_frame"));
    if (!std::isfinite(s) || !std::isfinite(e)) {
      return std::unexpected(geometry_refusal("native font angle is nonfinite"));
    }
    double sweep = static_cast<double>(e - s);
    // The end can lie below the start once the angles are normalised: 350 to 10 gives -340, which
    // becomes a sweep of 20. A full circle keeps its 360.
    if (sweep < 0) sweep += 360;
    // Multiplying by the divisor takes the mil width back to device units, the unit of the extent,
    // and half of it is the half axis.
    const float a = static_cast<float>(width->transformed_width_mil * shape.divisor / 2);
    const float b = static_cast<float>(height->transformed_width_mil * shape.divisor / 2);
    widen_by_arc(frame.extent, *device, a, b, s, e);
    const MilPoint mil = shape.device_to_mil(*device);
    paint_ir::DrawArc command;
    command.center_mil = {mil.x, mil.y};
    command.width_mil = width->transformed_width_mil;
    command.height_mil = height->transformed_width_mil;
    // The quarter turns can take the start past 360, so 300 in quadrant 3 arrives as 570 and is
    // stored as 210.
    command.start_degree = std::fmod(static_cast<double>(s), 360.0);
    command.sweep_degree = sweep;
    command.stroke = std::move(*stroke);
    command.source = std::move(source);
    return PaintCommand{std::move(command), {}};
  });
}

SourceRenderResult<void> emit_symbol_disc(SymbolFrame& frame) {
  const NativeShapeFrame& shape = frame.view->frame;
  const double ox = frame.origin.x, oy = frame.origin.y;
  auto rect = shape.map_rounded_rect(frame.slot, ox, oy, 300000, 300000, 300000, 300000);
  if (!rect) return platform::forward_error(rect);
  paint_ir::Paint paint = paint_ir::FillPaint{solid_brush(native_color_to_rgba_hex(frame.fill_color))};
  auto style = paint_cost(paint);
  if (!style) return platform::forward_error(style);
  paint_ir::SharedPaintSource source = command_source_of(frame.destination);
  auto cost = draw_rounded_rectangle_cost(*style, source, {});
  if (!cost) return platform::forward_error(cost);
  const auto disc = [&]() -> SourceRenderResult<PaintCommand> {
    auto device = device_of(frame, ox, oy);
    if (!device) return platform::forward_error(device);
    if (!shape.supports_widths()) {
      return std::unexpected(appearance_refusal(frame.slot, "unsupported_native_shape_frame"));
    }
    // The device diameter of the disc, twice the radius of 300000 scaled by the frame.
    const float d = static_cast<float>(600000 * shape.xx);
    if (!std::isfinite(d / shape.divisor) || !std::isfinite(std::max(d, 1.0F) / shape.divisor)) {
      return std::unexpected(appearance_refusal(frame.slot, "nonfinite_derived_value"));
    }
    // Widened after the refusals above, so a disc refused by them leaves the extent alone.
    frame.extent.widen(device->x - d / 2, device->y - d / 2);
    frame.extent.widen(device->x + d / 2, device->y + d / 2);
    paint_ir::DrawRoundedRectangle command;
    command.rect_mil = {rect->min_x, rect->min_y, rect->max_x, rect->max_y};
    command.radius_x_mil = rect->radius_x;
    command.radius_y_mil = rect->radius_y;
    command.paint = std::move(paint);
    command.source = std::move(source);
    return PaintCommand{std::move(command), {}};
  };
  // The fill goes first so that the outline lies over it. Each has its own budget check, so the
  // fill may already be emitted when the outline is refused.
  if (auto pushed = emit_symbol_command(frame.destination, *cost, disc); !pushed) return pushed;
  return emit_symbol_arc(frame, frame.origin, 300000, 300000, 0, 360);
}

SourceRenderResult<void> flush_deferred_pin_commands(DeferredPinCommands& list, PaintSink& sink) {
  // An empty list opens no group, so a pin without deferred commands leaves no empty group behind.
  if (list.empty()) return {};
  PaintCost total = list.total();
  // The whole list is checked before the group opens, so one that does not fit is refused with no
  // group started.
  if (auto fits = sink.check_cost_with_bounds(total); !fits) return fits;
  if (auto opened = sink.begin_group(paint_ir::PaintGroupKind::Source, paint_ir::PaintPass::Ordinary, list.source());
      !opened) {
    return opened;
  }
  PaintCost again = list.total();
  // Checked again with the group open, since the room found before it was opened need not still be
  // there.
  if (auto fits = sink.check_cost_with_bounds(again); !fits) return fits;
  for (const auto& [command, cost] : list.commands()) {
    if (std::holds_alternative<paint_ir::BeginGroup>(command.kind) ||
        std::holds_alternative<paint_ir::EndGroup>(command.kind)) {
      return std::unexpected(invalid_source_refusal("group commands require their owning operation"));
    }
    // The commands are copied and the list is not cleared here, so a second flush of the same list
    // would draw them again.
    if (auto pushed = sink.push_command(command, cost, 0); !pushed) return pushed;
  }
  return sink.end_group();
}

}  // namespace norvex::schematic
