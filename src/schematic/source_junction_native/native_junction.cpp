/*
 * Decides whether a wire or bus junction dot is due at a point and paints it as a filled and
 * outlined rounded rectangle. A location is looked up in the wire and bus tables, the entries are
 * tested against the style, and a due dot is costed as a whole before its two commands are pushed
 * to the sink. The wire entry is handled before the bus entry and can end the work for both.
 * JunctionVisit adds a cap on how many locations one visit handles.
 */
#include "schematic/source_junction_native/native_junction.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "schematic/native_shape_frame/native_stroke.hpp"
#include "schematic/source_nontext_native/native_emitters.hpp"
#include "schematic/source_nontext_native/native_paint_costs.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

// Returns null when the table has no entry there, which the callers take as no junction. The
// pointer refers into the table, so it must not outlive it.
const JunctionEntry* junction_entry_at(const JunctionTable& table, NativeIntPoint location) {
  const auto found = table.find({location.x, location.y});
  return found == table.end() ? nullptr : &found->second;
}

// Needs at least three contacts: two meeting ends give no dot, a third does. One nonzero
// suppressed count or a hidden style also stops it.
bool junction_dot_due(const JunctionEntry* entry, bool shown) {
  return entry != nullptr && entry->line_width_class < kJunctionNoClass && entry->suppressed == 0 &&
         entry->contact_count >= 3 && shown;
}

}  // namespace

SourceRenderResult<void> paint_junction_dot(std::uint64_t slot, const NativeShapeFrame& frame, NativeIntPoint location,
                                            std::int32_t radius, std::uint32_t color, PaintSink& sink) {
  const std::string color_text = native_color_to_rgba_hex(color);
  auto stroke = class_pen_stroke(slot, frame, color_text, 0, 0);
  if (!stroke) return platform::forward_error(stroke);
  // The fill comes first, so the outline is pushed after it; costs below uses the same order.
  const std::array<paint_ir::Paint, 2> paints = {paint_ir::FillPaint{solid_brush(color_text)},
                                                 paint_ir::StrokePaint{*std::move(stroke)}};
  std::array<PaintCost, 2> costs;
  for (std::size_t i = 0; i < paints.size(); ++i) {
    auto cost = rounded_rect_paint_cost(paints[i], sink);
    if (!cost) return platform::forward_error(cost);
    costs[i] = *cost;
  }
  auto total = sum_paint_costs(costs);
  if (!total) return platform::forward_error(total);
  // The sum of both costs is checked before the first push, so a dot that does not fit is refused
  // whole instead of leaving a fill without its outline.
  if (auto fits = check_run_cost(sink, *total); !fits) return fits;
  const double r = radius;
  // The radius serves as both half extents and both corner radii, which makes the rounded
  // rectangle a circle before mapping.
  auto rect = frame.map_rounded_rect(slot, location.x, location.y, r, r, r, r);
  if (!rect) return platform::forward_error(rect);
  for (std::size_t i = 0; i < paints.size(); ++i) {
    paint_ir::PaintCommand command{
        paint_ir::DrawRoundedRectangle{{rect->min_x, rect->min_y, rect->max_x, rect->max_y}, rect->radius_x,
                                       rect->radius_y, paints[i], sink.current_group_source()},
        {}};
    if (auto pushed = sink.push_command(std::move(command), costs[i], 0); !pushed) return pushed;
  }
  return {};
}

SourceRenderResult<void> paint_junctions_at(std::uint64_t slot, const NativeShapeFrame& frame, NativeIntPoint location,
                                            const JunctionTables& tables, const JunctionStyle& style, PaintSink& sink) {
  return paint_junction_entries(slot, frame, location, junction_entry_at(tables.wire, location),
                                junction_entry_at(tables.bus, location), style, sink);
}

SourceRenderResult<void> paint_junction_entries(std::uint64_t slot, const NativeShapeFrame& frame,
                                                NativeIntPoint location, const JunctionEntry* wire,
                                                const JunctionEntry* bus, const JunctionStyle& style,
                                                PaintSink& sink) {
  // A wire entry of this class ends the call at once, so a bus entry at the same location is not
  // painted either. The matching bus test below comes after the wire dot and cannot undo it.
  if (wire != nullptr && wire->line_width_class == kJunctionNoDot) return {};
  if (junction_dot_due(wire, style.wire_dots_shown)) {
    const auto table = static_cast<std::int32_t>(wire_pen_width(static_cast<std::int64_t>(wire->line_width_class)));
    // The style sets a floor, not a fixed size: a pen width of 3 with a minimum of 5 gives radius
    // 5, and a width of 8 stays 8.
    const std::int32_t radius = std::max(table, style.minimum_wire_dot_radius);
    auto drawn = paint_junction_dot(slot, frame, location, radius, static_cast<std::uint32_t>(style.wire_dot_color), sink);
    if (!drawn) return drawn;
  }
  if (bus != nullptr && bus->line_width_class == kJunctionNoDot) return {};
  if (junction_dot_due(bus, style.bus_dots_shown)) {
    const auto table = static_cast<std::int32_t>(bus_pen_width(static_cast<std::int64_t>(bus->line_width_class)));
    const std::int32_t radius = std::max(table, style.minimum_bus_dot_radius);
    return paint_junction_dot(slot, frame, location, radius, static_cast<std::uint32_t>(style.bus_dot_color), sink);
  }
  return {};
}

SourceRenderResult<void> JunctionVisit::paint_at(std::uint64_t slot, const NativeShapeFrame& frame,
                                                 NativeIntPoint location, const JunctionTables& tables,
                                                 const JunctionStyle& style, PaintSink& sink) {
  // Past the cap the call succeeds without painting. A location counts once its call succeeds,
  // even when no dot was due, while a failed one leaves the count as it was.
  if (handled_ >= kMaxLocations) return {};
  auto painted = paint_junctions_at(slot, frame, location, tables, style, sink);
  if (painted) ++handled_;
  return painted;
}

SourceRenderResult<void> paint_junction_dot(Slot slot, const SourceView& view, NativeIntPoint location, std::int32_t radius,
                                            std::uint32_t color, PaintSink& sink) {
  return paint_junction_dot(slot, view.frame, location, radius, color, sink);
}

SourceRenderResult<void> paint_junctions_at(Slot slot, const SourceView& view, NativeIntPoint location,
                                            const JunctionTables& tables, const JunctionStyle& style, PaintSink& sink) {
  // A view that is not admitted returns its error before the tables are read or a command is
  // pushed.
  if (auto admitted = admit_view(view); !admitted) return admitted;
  return paint_junctions_at(slot, view.frame, location, tables, style, sink);
}

}  // namespace norvex::schematic
