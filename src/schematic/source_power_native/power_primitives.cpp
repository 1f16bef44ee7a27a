/*
 * Emits the line, circle and arc pieces of power symbols and decides which text is displayed for
 * one. The three emitters share one order: build the pen stroke, price the command, check the
 * price against the sink, and only then map the remaining geometry and emit, so a refused cost
 * leaves the sink without the command. check_power_display_text stands apart and touches neither
 * frame nor sink.
 */
#include "schematic/source_power_native/power_primitives.hpp"

#include <utility>

#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/source_nontext_native/native_emitters.hpp"
#include "schematic/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

paint_ir::NumberList power_mil_point(const NativeShapeFrame& frame, NativeIntPoint point) {
  const MilPoint mil = frame.map_point_mil_unchecked(point.x, point.y);
  return {mil.x, mil.y};
}

// lower_needle must already be in lower case, since only the text is folded, and only A to Z. An
// empty needle matches.
bool contains_ascii_folded(std::string_view text, std::string_view lower_needle) {
  if (text.size() < lower_needle.size()) return false;
  for (std::size_t i = 0; i + lower_needle.size() <= text.size(); ++i) {
    bool equal = true;
    for (std::size_t j = 0; j < lower_needle.size() && equal; ++j) {
      char c = text[i + j];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      equal = c == lower_needle[j];
    }
    if (equal) return true;
  }
  return false;
}

// Compares the first [, the first .. and the first ], which must come in that order. A[0..7] finds
// them at 1, 3 and 5 and passes; A..B[0..7] fails because its first dots precede the bracket.
bool is_bus_range(std::string_view text) {
  const std::size_t open = text.find('[');
  const std::size_t dots = text.find("..");
  const std::size_t close = text.find(']');
  return open != std::string_view::npos && dots != std::string_view::npos && close != std::string_view::npos &&
         open < dots && dots < close;
}

}  // namespace

SourceRenderResult<void> emit_power_segment(std::uint64_t slot, const NativeShapeFrame& frame, std::uint32_t color,
                                            NativeIntPoint a, NativeIntPoint b, std::int64_t pen_width, PaintSink& sink) {
  auto stroke = native_pen_stroke(slot, frame, color, pen_width);
  if (!stroke) return platform::forward_error(stroke);
  auto cost = segment_cost(*stroke, sink);
  if (!cost) return platform::forward_error(cost);
  if (auto fits = check_run_cost(sink, *cost); !fits) return fits;
  paint_ir::PaintCommand command{
      paint_ir::DrawLines{{power_mil_point(frame, a), power_mil_point(frame, b)}, *std::move(stroke),
                          sink.current_group_source()},
      {}};
  return sink.push_command(std::move(command), *cost, 0);
}

SourceRenderResult<void> emit_power_circle(std::uint64_t slot, const NativeShapeFrame& frame, std::uint32_t color,
                                           NativeIntPoint centre, std::int32_t radius, std::int64_t pen_width,
                                           PaintSink& sink) {
  auto stroke = native_pen_stroke(slot, frame, color, pen_width);
  if (!stroke) return platform::forward_error(stroke);
  const paint_ir::Paint paint = paint_ir::StrokePaint{*std::move(stroke)};
  auto cost = rounded_rect_paint_cost(paint, sink);
  if (!cost) return platform::forward_error(cost);
  if (auto fits = check_run_cost(sink, *cost); !fits) return fits;
  const double r = radius;
  // Using the radius for both extents and both corner radii turns the rounded rectangle into a
  // circle.
  auto rect = frame.map_rounded_rect(slot, centre.x, centre.y, r, r, r, r);
  if (!rect) return platform::forward_error(rect);
  return emit_native_rounded_rect(sink, *rect, paint);
}

SourceRenderResult<void> emit_power_arc(std::uint64_t slot, const NativeShapeFrame& frame, std::uint32_t color,
                                        NativeIntPoint centre, double start, double end, PaintSink& sink) {
  auto stroke = native_pen_stroke(slot, frame, color, 0);
  if (!stroke) return platform::forward_error(stroke);
  auto style = stroke_cost(*stroke);
  if (!style) return platform::forward_error(style);
  auto cost = draw_arc_cost(*style, sink.current_group_source(), {});
  if (!cost) return platform::forward_error(cost);
  if (auto fits = check_run_cost(sink, *cost); !fits) return fits;
  const paint_ir::NumberList centre_mil = power_mil_point(frame, centre);
  // One mapped length serves both size arguments, so the arc stays circular.
  auto size = frame.map_pen_width(slot, kPowerArcSize);
  if (!size) return platform::forward_error(size);
  // DrawArc takes a start and a sweep: 30 to 150 becomes 30 and 120.
  paint_ir::PaintCommand command{paint_ir::DrawArc{centre_mil, size->transformed_width_mil, size->transformed_width_mil,
                                                   start, end - start, *std::move(stroke), sink.current_group_source()},
                                 {}};
  return sink.push_command(std::move(command), *cost, 0);
}

// The result borrows from the caller's text or points at a literal, so the caller's text must
// outlive it. Text that is neither a formula nor a bus range comes back unchanged.
SourceRenderResult<std::string_view> check_power_display_text(std::uint64_t slot, std::string_view text) {
  if (text.starts_with('=')) {
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unqualified_power_formula_display"}});
  }
  if (!is_bus_range(text)) return text;
  // Within a bus range any non-ASCII byte is refused, even when no alias would match.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return std::unexpected(
          SourceRenderError{SourceRenderError::UnsupportedAppearance{slot, "unqualified_power_unicode_bus_alias"}});
    }
  }
  // The match ignores case and may sit anywhere: GndBus[0..3] displays as GND. gndbus is tested
  // first and wins if both occur.
  if (contains_ascii_folded(text, "gndbus")) return std::string_view("GND");
  if (contains_ascii_folded(text, "vccbus")) return std::string_view("VCC");
  return text;
}

}  // namespace norvex::schematic
