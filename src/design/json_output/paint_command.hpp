#pragma once

// The JSON object of one drawing command of the drawing-command document: "kind" first, then
// the kind's members in a fixed order, "extensions" last. Nothing is left out: an absent
// optional value is null, an empty map an empty object; a number that is not finite is null.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "design/json_output/json_members.hpp"
#include "design/json_output/json_sinks.hpp"
#include "design/json_output/paint_members.hpp"
#include "design/json_output/row_fields.hpp"
#include "design/json_output/row_writer.hpp"

namespace norvex::design::json_output {

using GroupRole = schematic::paint_ir::PaintGroupKind;
inline constexpr const auto& kGroupRoleNames = schematic::paint_ir::kPaintGroupKindNames;
using FillRule = schematic::paint_ir::PaintFillRule;
inline constexpr const auto& kFillRuleNames = schematic::paint_ir::kPaintFillRuleNames;
using schematic::paint_ir::BeginGroup;
using schematic::paint_ir::DrawArc;
using schematic::paint_ir::DrawEllipse;
using schematic::paint_ir::DrawImage;
using schematic::paint_ir::DrawLines;
using schematic::paint_ir::DrawPolygons;
using schematic::paint_ir::DrawRoundedRectangle;
using schematic::paint_ir::DrawText;
using schematic::paint_ir::EndGroup;
using schematic::paint_ir::NumberList;
using schematic::paint_ir::PaintCommand;
using schematic::paint_ir::PaintFont;
using schematic::paint_ir::PaintIrDocument;
using schematic::paint_ir::PointList;
using schematic::paint_ir::PolygonFill;
using schematic::paint_ir::PopClip;
using schematic::paint_ir::PopTransform;
using schematic::paint_ir::PushClip;
using schematic::paint_ir::PushTransform;
using PolygonPaint = schematic::paint_ir::FilledPaint;

template <class Sink>
bool write_json(Sink& sink, GroupRole v) {
  return write_string(sink, enum_name(v, kGroupRoleNames));
}
template <class Sink>
bool write_json(Sink& sink, FillRule v) {
  return write_string(sink, enum_name(v, kFillRuleNames));
}

// ---- The members of each command kind, "kind" first; the command adds "extensions" after them

constexpr auto describe(RowOf<BeginGroup>) {
  using R = BeginGroup;
  return row_fields("BeginGroup", constant("kind", "begin_group"), field("occurrence_id", &R::occurrence_id),
                    field("name", &R::name), field("role", &R::role), field("paint_pass", &R::paint_pass),
                    nullable("bounds_mil", &R::bounds_mil), nullable("source", &R::source));
}
constexpr auto describe(RowOf<EndGroup>) {
  return row_fields("EndGroup", constant("kind", "end_group"), field("occurrence_id", &EndGroup::occurrence_id));
}
constexpr auto describe(RowOf<PushTransform>) {
  return row_fields("PushTransform", constant("kind", "push_transform"), field("transform", &PushTransform::transform));
}
constexpr auto describe(RowOf<PopTransform>) { return row_fields("PopTransform", constant("kind", "pop_transform")); }
constexpr auto describe(RowOf<PushClip>) {
  return row_fields("PushClip", constant("kind", "push_clip"), field("rect_mil", &PushClip::rect_mil));
}
constexpr auto describe(RowOf<PopClip>) { return row_fields("PopClip", constant("kind", "pop_clip")); }
constexpr auto describe(RowOf<DrawLines>) {
  using R = DrawLines;
  return row_fields("DrawLines", constant("kind", "draw_lines"), field("points_mil", &R::points_mil),
                    field("stroke", &R::stroke), nullable("source", &R::source));
}
constexpr auto describe(RowOf<DrawArc>) {
  using R = DrawArc;
  return row_fields("DrawArc", constant("kind", "draw_arc"), field("center_mil", &R::center_mil),
                    field("width_mil", &R::width_mil), field("height_mil", &R::height_mil),
                    field("start_degree", &R::start_degree), field("sweep_degree", &R::sweep_degree),
                    field("stroke", &R::stroke), nullable("source", &R::source));
}
constexpr auto describe(RowOf<DrawEllipse>) {
  using R = DrawEllipse;
  return row_fields("DrawEllipse", constant("kind", "draw_ellipse"), field("center_mil", &R::center_mil),
                    field("width_mil", &R::width_mil), field("height_mil", &R::height_mil),
                    field("paint", &R::paint), nullable("source", &R::source));
}
// A polygon set's fill carries its fill rule; its stroke is the plain stroke paint.
constexpr auto describe(RowOf<PolygonFill>) {
  using R = PolygonFill;
  return row_fields("PolygonFill", constant("kind", "fill"), field("brush", &R::brush),
                    field("fill_rule", &R::fill_rule));
}
constexpr auto describe(RowOf<DrawPolygons>) {
  using R = DrawPolygons;
  return row_fields("DrawPolygons", constant("kind", "draw_polygons"), field("figures_mil", &R::figures_mil),
                    field("paint", &R::paint), nullable("source", &R::source));
}
constexpr auto describe(RowOf<DrawRoundedRectangle>) {
  using R = DrawRoundedRectangle;
  return row_fields("DrawRoundedRectangle", constant("kind", "draw_rounded_rectangle"),
                    field("rect_mil", &R::rect_mil), field("radius_x_mil", &R::radius_x_mil),
                    field("radius_y_mil", &R::radius_y_mil), field("paint", &R::paint),
                    nullable("source", &R::source));
}
constexpr auto describe(RowOf<PaintFont>) {
  using R = PaintFont;
  return row_fields("PaintFont", field("family", &R::family), nullable("localized_family", &R::localized_family),
                    field("size_mil", &R::size_mil), field("rotation_degree", &R::rotation_degree),
                    field("line_space_ratio", &R::line_space_ratio), field("bold", &R::bold),
                    field("italic", &R::italic), field("underline", &R::underline),
                    field("strikeout", &R::strikeout), nullable("fixed_device_size_px", &R::fixed_device_size_px),
                    field("extensions", &R::extensions));
}
constexpr auto describe(RowOf<DrawText>) {
  using R = DrawText;
  return row_fields("DrawText", constant("kind", "draw_text"), field("anchor_mil", &R::anchor_mil),
                    field("text", &R::text), field("font", &R::font), field("brush", &R::brush),
                    nullable("source", &R::source));
}
constexpr auto describe(RowOf<DrawImage>) {
  using R = DrawImage;
  return row_fields("DrawImage", constant("kind", "draw_image"), field("destination_mil", &R::destination_mil),
                    field("source_pixel", &R::source_pixel), field("opacity", &R::opacity),
                    field("resource_id", &R::resource_id), nullable("source", &R::source));
}

template <class Sink>
bool write_json(Sink& sink, const PaintCommand& command) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && std::visit([&](const auto& kind) { return write_row_fields(o, kind); }, command.kind) &&
         o.json_map("extensions", command.extensions) && o.close();
}

// The whole document: the header members, the commands, the resources and the extensions.
template <class Sink>
bool write_json(Sink& sink, const PaintIrDocument& d) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("schema", schematic::paint_ir::kPaintIrSchema) &&
         o.str("source_kind", enum_name(d.source_kind, schematic::paint_ir::kPaintSourceKindNames)) &&
         o.str("profile", enum_name(d.profile, schematic::paint_ir::kPaintProfileNames)) &&
         o.str("realization", schematic::paint_ir::kPaintIrRealization) && write_coordinate_space_field(o) &&
         o.nullable_f64_array("viewport_mil", d.viewport_mil) &&
         o.nullable_f64_array("geometry_bounds_mil", d.geometry_bounds_mil) && o.list("commands", d.commands) &&
         o.list("resources", d.resources) && o.json_map("extensions", d.extensions) && o.close();
}

// A command at the buffer's current position (the caller writes the separating comma); the
// first refused write ends it with the buffer's failure, what was written staying behind.
inline bool serialize_limited(const PaintCommand& command, LimitedJsonBuffer& buffer) {
  return write_json(buffer, command);
}

}  // namespace norvex::design::json_output
