#pragma once

// One drawing command of the drawing-command document, and its JSON object: "kind" first, then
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

enum class GroupRole : std::uint8_t {
  Root,
  Document,
  Background,
  DocumentItems,
  Source,
  DerivedSource,
  TransparentBack,
  Synthetic,
  EditorArtwork
};
inline constexpr std::string_view kGroupRoleNames[] = {"root",   "document",         "background",
                                                       "document_items", "source", "derived_source",
                                                       "transparent_back", "synthetic", "editor_artwork"};
enum class FillRule : std::uint8_t { Alternate, Winding };
inline constexpr std::string_view kFillRuleNames[] = {"alternate", "winding"};

// Points, rectangles, transforms and pixel positions are number lists, written as stored.
using NumberList = std::vector<double>;
using PointList = std::vector<NumberList>;

struct BeginGroup {
  std::string occurrence_id;
  std::string name;
  GroupRole role = GroupRole::Root;
  PaintPass paint_pass = PaintPass::Ordinary;
  std::optional<NumberList> bounds;
  std::optional<PaintSource> source;
};
struct EndGroup {
  std::string occurrence_id;
};
struct PushTransform {
  NumberList transform;
};
struct PopTransform {};
struct PushClip {
  NumberList rect;
};
struct PopClip {};
struct DrawLines {
  PointList points;
  Stroke stroke;
  std::optional<PaintSource> source;
};
struct DrawArc {
  NumberList center;
  double width = 0;
  double height = 0;
  double start_degree = 0;
  double sweep_degree = 0;
  Stroke stroke;
  std::optional<PaintSource> source;
};
struct DrawEllipse {
  NumberList center;
  double width = 0;
  double height = 0;
  Paint paint;
  std::optional<PaintSource> source;
};
// The fill of a polygon carries its fill rule; the other shapes' fills have none.
struct PolygonFill {
  Brush brush;
  FillRule fill_rule = FillRule::Alternate;
};
using PolygonPaint = std::variant<StrokePaint, PolygonFill>;
struct DrawPolygons {
  std::vector<PointList> figures;
  PolygonPaint paint;
  std::optional<PaintSource> source;
};
struct DrawRoundedRectangle {
  NumberList rect;
  double radius_x = 0;
  double radius_y = 0;
  Paint paint;
  std::optional<PaintSource> source;
};
struct PaintFont {
  std::string family;
  std::optional<std::string> localized_family;
  double size = 0;
  double rotation_degree = 0;
  double line_space_ratio = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  std::optional<double> fixed_device_size_px;
  PaintExtensions extensions;
};
struct DrawText {
  NumberList anchor;
  std::string text;
  PaintFont font;
  Brush brush;
  std::optional<PaintSource> source;
};
struct DrawImage {
  NumberList destination;
  NumberList source_pixel;
  double opacity = 0;
  std::string resource_id;
  std::optional<PaintSource> source;
};

struct PaintCommand {
  std::variant<BeginGroup, EndGroup, PushTransform, PopTransform, PushClip, PopClip, DrawLines, DrawArc, DrawEllipse,
               DrawPolygons, DrawRoundedRectangle, DrawText, DrawImage>
      kind;
  PaintExtensions extensions;
};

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
         o.nullable_f64_array("bounds_mil", c.bounds) && write_paint_source_field(o, c.source);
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
  return o.str("kind", "push_clip") && o.f64_array("rect_mil", c.rect);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const PopClip&) {
  return o.str("kind", "pop_clip");
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawLines& c) {
  return o.str("kind", "draw_lines") && point_list(o, "points_mil", c.points) && o.field("stroke", c.stroke) &&
         write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawArc& c) {
  return o.str("kind", "draw_arc") && o.f64_array("center_mil", c.center) && o.f64("width_mil", c.width) &&
         o.f64("height_mil", c.height) && o.f64("start_degree", c.start_degree) &&
         o.f64("sweep_degree", c.sweep_degree) && o.field("stroke", c.stroke) && write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawEllipse& c) {
  return o.str("kind", "draw_ellipse") && o.f64_array("center_mil", c.center) && o.f64("width_mil", c.width) &&
         o.f64("height_mil", c.height) && o.field("paint", c.paint) && write_paint_source_field(o, c.source);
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
  return o.str("kind", "draw_polygons") && figures(o, c.figures) && write_polygon_paint(o, c.paint) &&
         write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawRoundedRectangle& c) {
  return o.str("kind", "draw_rounded_rectangle") && o.f64_array("rect_mil", c.rect) &&
         o.f64("radius_x_mil", c.radius_x) && o.f64("radius_y_mil", c.radius_y) && o.field("paint", c.paint) &&
         write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_font(JsonObjectOut<Sink>& o, const PaintFont& f) {
  if (!o.key("font")) return false;
  JsonObjectOut<Sink> p(o.sink());
  return p.open() && p.str("family", f.family) && p.nullable_str("localized_family", f.localized_family) &&
         p.f64("size_mil", f.size) && p.f64("rotation_degree", f.rotation_degree) &&
         p.f64("line_space_ratio", f.line_space_ratio) && p.boolean("bold", f.bold) && p.boolean("italic", f.italic) &&
         p.boolean("underline", f.underline) && p.boolean("strikeout", f.strikeout) &&
         p.nullable_f64("fixed_device_size_px", f.fixed_device_size_px) && p.json_map("extensions", f.extensions) &&
         p.close();
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawText& c) {
  return o.str("kind", "draw_text") && o.f64_array("anchor_mil", c.anchor) && o.str("text", c.text) &&
         write_font(o, c.font) && o.field("brush", c.brush) && write_paint_source_field(o, c.source);
}
template <class Sink>
bool write_members(JsonObjectOut<Sink>& o, const DrawImage& c) {
  return o.str("kind", "draw_image") && o.f64_array("destination_mil", c.destination) &&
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

// A command at the buffer's current position (the caller writes the separating comma); the
// first refused write ends it with the buffer's failure, what was written staying behind.
inline bool serialize_limited(const PaintCommand& command, LimitedJsonBuffer& buffer) {
  return write_json(buffer, command);
}

}  // namespace norvex::design::json_output
