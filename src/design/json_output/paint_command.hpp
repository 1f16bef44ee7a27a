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

namespace paint_command_detail {

template <class Sink>
bool point_list(JsonObjectOut<Sink>& o, std::string_view name, const PointList& points) {
  return o.key(name) &&
         write_array(o.sink(), points, [](Sink& s, const NumberList& p) {
           return write_array(s, p, [](Sink& t, double v) { return write_double(t, v); });
         });
}

template <class Sink>
bool figures(JsonObjectOut<Sink>& o, const std::vector<PointList>& list) {
  return o.key("figures_mil") && write_array(o.sink(), list, [](Sink& s, const PointList& figure) {
           return write_array(s, figure, [](Sink& t, const NumberList& p) {
             return write_array(t, p, [](Sink& u, double v) { return write_double(u, v); });
           });
         });
}

template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const BeginGroup& c) {
  return o.str("kind", "begin_group") && o.str("occurrence_id", c.occurrence_id) && o.str("name", c.name) &&
         o.str("role", enum_name(c.role, kGroupRoleNames)) && o.field("paint_pass", c.paint_pass) &&
         o.nullable_f64_array("bounds_mil", c.bounds_mil) && write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const EndGroup& c) {
  return o.str("kind", "end_group") && o.str("occurrence_id", c.occurrence_id);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const PushTransform& c) {
  return o.str("kind", "push_transform") && o.f64_array("transform", c.transform);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const PopTransform&) {
  return o.str("kind", "pop_transform");
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const PushClip& c) {
  return o.str("kind", "push_clip") && o.f64_array("rect_mil", c.rect_mil);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const PopClip&) {
  return o.str("kind", "pop_clip");
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawLines& c) {
  return o.str("kind", "draw_lines") && point_list(o, "points_mil", c.points_mil) && o.field("stroke", c.stroke) &&
         write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawArc& c) {
  return o.str("kind", "draw_arc") && o.f64_array("center_mil", c.center_mil) && o.f64("width_mil", c.width_mil) &&
         o.f64("height_mil", c.height_mil) && o.f64("start_degree", c.start_degree) &&
         o.f64("sweep_degree", c.sweep_degree) && o.field("stroke", c.stroke) && write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawEllipse& c) {
  return o.str("kind", "draw_ellipse") && o.f64_array("center_mil", c.center_mil) && o.f64("width_mil", c.width_mil) &&
         o.f64("height_mil", c.height_mil) && o.field("paint", c.paint) && write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_polygon_paint(JsonObjectOut<Sink>& o, const PolygonPaint& paint) {
  if (const auto* stroke = std::get_if<StrokePaint>(&paint)) return o.field("paint", *stroke);
  const PolygonFill& fill = std::get<PolygonFill>(paint);
  if (!o.key("paint")) return false;
  JsonObjectOut<Sink> p(o.sink());
  return p.open() && p.str("kind", "fill") && p.field("brush", fill.brush) &&
         p.str("fill_rule", enum_name(fill.fill_rule, kFillRuleNames)) && p.close();
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawPolygons& c) {
  return o.str("kind", "draw_polygons") && figures(o, c.figures_mil) && write_polygon_paint(o, c.paint) &&
         write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawRoundedRectangle& c) {
  return o.str("kind", "draw_rounded_rectangle") && o.f64_array("rect_mil", c.rect_mil) &&
         o.f64("radius_x_mil", c.radius_x_mil) && o.f64("radius_y_mil", c.radius_y_mil) && o.field("paint", c.paint) &&
         write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_font(JsonObjectOut<Sink>& o, const PaintFont& f) {
  if (!o.key("font")) return false;
  JsonObjectOut<Sink> p(o.sink());
  return p.open() && p.str("family", f.family) && p.nullable_str("localized_family", f.localized_family) &&
         p.f64("size_mil", f.size_mil) && p.f64("rotation_degree", f.rotation_degree) &&
         p.f64("line_space_ratio", f.line_space_ratio) && p.boolean("bold", f.bold) && p.boolean("italic", f.italic) &&
         p.boolean("underline", f.underline) && p.boolean("strikeout", f.strikeout) &&
         p.nullable_f64("fixed_device_size_px", f.fixed_device_size_px) && p.json_map("extensions", f.extensions) &&
         p.close();
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawText& c) {
  return o.str("kind", "draw_text") && o.f64_array("anchor_mil", c.anchor_mil) && o.str("text", c.text) &&
         write_font(o, c.font) && o.field("brush", c.brush) && write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawImage& c) {
  return o.str("kind", "draw_image") && o.f64_array("destination_mil", c.destination_mil) &&
         o.f64_array("source_pixel", c.source_pixel) && o.f64("opacity", c.opacity) &&
         o.str("resource_id", c.resource_id) && write_paint_source_field(o, c.source);
}

}  // namespace paint_command_detail

template <class Sink>
bool write_json(Sink& sink, const PaintCommand& command) {
  JsonObjectOut<Sink> o(sink);
  return o.open() &&
         std::visit([&](const auto& kind) { return paint_command_detail::write_members(o, kind); }, command.kind) &&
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
