/*
 * Draws straight lines from record points in two ways: a whole run as one polyline command, or one
 * command per segment after the whole run has been priced. Wire, bus and bus entry bodies take the
 * first way, Line records the second. The overloads taking a SourceView admit the view, look up
 * the record and then call the overloads that work on the record itself. Points are mapped without
 * a check, so the refusals come from widths, costs, the sink and the record's content.
 */
#include "schematic/painters/source_nontext_native/native_lines.hpp"

#include <array>
#include <utility>

#include "core/checked_reserve.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "schematic/source/native_shape_frame/native_stroke.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"
#include "schematic/painters/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

// Unlike the emitters' mapping this one returns no error, which lets the builder in
// emit_native_line return a plain command. The point is first reduced to native integers, then
// mapped.
paint_ir::NumberList unchecked_mil_point(const NativeShapeFrame& frame, const NativePoint& point) {
  const NativeIntPoint native = native_int_point(point);
  const MilPoint mil = frame.map_point_mil_unchecked(native.x, native.y);
  return {mil.x, mil.y};
}

SourceRenderError underline_refused(std::uint64_t slot) {
  return SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unsupported_direct_wire_underline"}};
}

}  // namespace

// `pen_width` is a finished pen width, not a width class; callers convert it with wire_pen_width
// or bus_pen_width first.
SourceRenderResult<void> emit_native_line(std::uint64_t slot, std::span<const NativePoint> points, std::int64_t pen_width,
                                          std::uint32_t color, const NativeShapeFrame& frame, PaintSink& sink) {
  if (points.size() < 2) return {};
  auto widths = frame.map_pen_width(slot, pen_width);
  if (!widths) return platform::forward_error(widths);
  const paint_ir::Stroke stroke = native_width_stroke(native_color_to_rgba_hex(color), *widths, frame.divisor);
  auto style = stroke_cost(stroke);
  if (!style) return platform::forward_error(style);
  // The cost covers one command with all points, so four points are priced as a single four-point
  // polyline, not as three segments.
  auto cost = draw_lines_cost(points.size(), *style, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  return sink.emit(*cost, [&] {
    paint_ir::PointList mapped;
    core::reserve_bounded(mapped, points.size());
    for (const NativePoint& point : points) mapped.push_back(unchecked_mil_point(frame, point));
    return paint_ir::PaintCommand{paint_ir::DrawLines{std::move(mapped), stroke, sink.current_group_source()}, {}};
  });
}

SourceRenderResult<void> emit_connection_body_line(std::uint64_t slot, const sch::SchRecord& record,
                                                   const NativeShapeFrame& frame, PaintSink& sink, std::uint32_t color) {
  using V = sch::SchRecordVariant;
  switch (record.variant()) {
    case V::Bus: {
      const sch::WireData& bus = *record.get_if<V::Bus>();
      // An underline colour other than 0 refuses the record before anything is emitted, so a body
      // is not drawn without its underline. Wires follow the same rule.
      if (bus.underline_color != 0) return std::unexpected(underline_refused(slot));
      // Bus and Wire share WireData but not the width conversion: a bus goes through
      // bus_pen_width, a wire and a bus entry through wire_pen_width.
      return emit_native_line(slot, bus.vertices, bus_pen_width(bus.line_width), color, frame, sink);
    }
    case V::Wire: {
      const sch::WireData& wire = *record.get_if<V::Wire>();
      if (wire.underline_color != 0) return std::unexpected(underline_refused(slot));
      return emit_native_line(slot, wire.vertices, wire_pen_width(wire.line_width), color, frame, sink);
    }
    case V::BusEntry: {
      const sch::BusEntryRecord& entry = *record.get_if<V::BusEntry>();
      // A bus entry has no vertex list, so its location and corner are made into a two-point run.
      const std::array<NativePoint, 2> ends = {entry.graphical.location, entry.corner};
      return emit_native_line(slot, ends, wire_pen_width(entry.line_width), color, frame, sink);
    }
    default:
      return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"connection body slot has a different family"}});
  }
}

// Takes a width class and a line style, where emit_native_line takes a pen width and no style.
// With fewer than two points nothing is drawn, but the stroke and its cost are still worked out
// and can still be refused.
SourceRenderResult<void> emit_native_segments(std::uint64_t slot, const NativeShapeFrame& frame,
                                              std::span<const NativePoint> points, std::int64_t width_class,
                                              std::int64_t line_style, std::uint32_t color, PaintSink& sink) {
  auto stroke = class_pen_stroke(slot, frame, native_color_to_rgba_hex(color), width_class, line_style);
  if (!stroke) return platform::forward_error(stroke);
  auto one = segment_cost(*stroke, sink);
  if (!one) return platform::forward_error(one);
  // The empty case is split off because size() is unsigned and 0 - 1 would wrap to a huge count.
  // Four points give 3 segments, one point gives 0.
  const std::uint64_t segments = points.empty() ? 0 : points.size() - 1;
  auto total = scale_paint_cost(*one, segments);
  if (!total) return platform::forward_error(total);
  // Testing the total before the loop keeps a run that exceeds the budget from being drawn in
  // part.
  if (auto fits = check_run_cost(sink, *total); !fits) return fits;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    paint_ir::PaintCommand command{
        paint_ir::DrawLines{{unchecked_mil_point(frame, points[i]), unchecked_mil_point(frame, points[i + 1])}, *stroke,
                            sink.current_group_source()},
        {}};
    // Each command is charged the price of one segment, so the charges add up to the total tested
    // above.
    if (auto pushed = sink.push_command(std::move(command), *one, 0); !pushed) return pushed;
  }
  return {};
}

SourceRenderResult<void> paint_native_line_record(std::uint64_t slot, const sch::LineRecord& line,
                                                  const NativeShapeFrame& frame, std::uint32_t color, PaintSink& sink) {
  const std::array<NativePoint, 2> ends = {line.graphical.location, line.corner};
  return emit_native_segments(slot, frame, ends, line.line_width, line.line_style, color, sink);
}

SourceRenderResult<void> emit_connection_body_line(Slot slot, const SourceView& view, PaintSink& sink, std::uint32_t color) {
  // Admission comes first because the lines below rely on the view's document and frame.
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  if (record == nullptr) return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"connection slot absent"}});
  return emit_connection_body_line(slot, *record, view.frame, sink, color);
}

SourceRenderResult<void> paint_native_line_record(Slot slot, const SourceView& view, std::uint32_t color, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  const sch::SchRecord* record = view.document->record(slot);
  // An absent record and a record of another kind both end as a null `line`, and so share one
  // error.
  const sch::LineRecord* line = record != nullptr ? record->get_if<sch::SchRecordVariant::Line>() : nullptr;
  if (line == nullptr) return std::unexpected(SourceRenderError{SourceRenderError::InvalidSource{"line source kind differs"}});
  return paint_native_line_record(slot, *line, view.frame, color, sink);
}

}  // namespace norvex::schematic
