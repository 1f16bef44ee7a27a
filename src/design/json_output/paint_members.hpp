/*
 * Writes the parts of the drawing-command document through write_json overloads chosen by the type
 * of the value. A part hands its nested values to the field and list calls of JsonObjectOut, so a
 * source leads to its locator and a paint to its stroke or brush, all into the caller's sink.
 * Members go out in the order of the calls in each && chain. That order belongs to the format,
 * because the reader in the testing namespace matches members by position. A call that returns
 * false ends the chain, and what was written before it stays in the sink.
 */
#pragma once

// The writers of the drawing-command document's members: the coordinate space, resources,
// extensions, the style members of commands (paint, brush, stroke and their enumerations) and
// the paint source of a command; a number that is not finite is written null.

#include <optional>

#include "design/json_output/json_members.hpp"
#include "design/json_output/source_keys.hpp"
#include "schematic/paint_ir/paint_ir.hpp"

namespace norvex::design::json_output {

// The values are the drawing-command document's own; these names are their older spellings.
using PaintExtensions = schematic::paint_ir::PaintExtensions;
using ResourceUse = schematic::paint_ir::PaintResourceUse;
// A reference keeps the table an array of known length and makes no copy; the name tables below
// are bound in the same way.
inline constexpr const auto& kResourceUseNames = schematic::paint_ir::kPaintResourceUseNames;
using LineJoin = schematic::paint_ir::LineJoin;
inline constexpr const auto& kLineJoinNames = schematic::paint_ir::kLineJoinNames;
using StrokeCap = schematic::paint_ir::LineCap;
inline constexpr const auto& kStrokeCapNames = schematic::paint_ir::kLineCapNames;
using DashStyle = schematic::paint_ir::DashStyle;
inline constexpr const auto& kDashStyleNames = schematic::paint_ir::kDashStyleNames;
using PaintPass = schematic::paint_ir::PaintPass;
inline constexpr const auto& kPaintPassNames = schematic::paint_ir::kPaintPassNames;
using SourceRole = schematic::paint_ir::PaintSourceRole;
inline constexpr const auto& kSourceRoleNames = schematic::paint_ir::kPaintSourceRoleNames;
using schematic::paint_ir::Brush;
using schematic::paint_ir::ExtractionLocator;
using schematic::paint_ir::FillPaint;
using schematic::paint_ir::LinearGradientBrush;
using schematic::paint_ir::Paint;
using schematic::paint_ir::PaintResource;
using schematic::paint_ir::PaintSource;
using schematic::paint_ir::PaintSourceLocator;
using schematic::paint_ir::PatternBrush;
using schematic::paint_ir::PlacementLocator;
using schematic::paint_ir::SolidBrush;
using schematic::paint_ir::Stroke;
using schematic::paint_ir::StrokePaint;
using schematic::paint_ir::SyntheticLocator;
using schematic::paint_ir::TemplateOrdinalLocator;

// ---- Writers

template <class Sink>
bool write_json(Sink& sink, ResourceUse v) { return write_string(sink, enum_name(v, kResourceUseNames)); }
// The name comes from the table, and the reader turns a name back into the enum by its index
// there. Reordering a table without its enum would therefore change what a document means.
template <class Sink>
bool write_json(Sink& sink, LineJoin v) { return write_string(sink, enum_name(v, kLineJoinNames)); }
// Serves start, end and dash caps alike, since the three fields of a stroke are written through
// the same type and table.
template <class Sink>
bool write_json(Sink& sink, StrokeCap v) { return write_string(sink, enum_name(v, kStrokeCapNames)); }
template <class Sink>
bool write_json(Sink& sink, DashStyle v) { return write_string(sink, enum_name(v, kDashStyleNames)); }
template <class Sink>
bool write_json(Sink& sink, PaintPass v) { return write_string(sink, enum_name(v, kPaintPassNames)); }
template <class Sink>
bool write_json(Sink& sink, SourceRole v) { return write_string(sink, enum_name(v, kSourceRoleNames)); }

// The "coordinate_space" member, the same in every document.
template <class Sink>
bool write_coordinate_space_field(JsonObjectOut<Sink>& o) {
  // The key goes out through o and the value through a second object on the same sink, so c has to
  // be closed before o writes its next member.
  if (!o.key("coordinate_space")) return false;
  JsonObjectOut<Sink> c(o.sink());
  // The reader checks these pairs one by one against kCoordinateSpace, in this order. A pair
  // changed here alone makes it refuse the document.
  return c.open() && c.str("unit", "mil") && c.str("x_axis", "right") && c.str("y_axis", "up") &&
         c.str("origin", "norvex_source") && c.str("rectangle_order", "left_bottom_right_top") &&
         c.str("pixel_rectangle_order", "left_top_right_bottom") && c.str("affine_convention", "row_vector_3x2") &&
         c.str("angle_unit", "degree") && c.str("positive_rotation", "counterclockwise") && c.close();
}

// The kind and media type are constants and do not come from r. Digest, sizes and pixel counts are
// written as r holds them; none is worked out from data_base64.
template <class Sink>
bool write_json(Sink& sink, const PaintResource& r) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("id", r.id) && o.str("kind", "png") && o.list("uses", r.uses) &&
         o.str("media_type", "image/png") && o.integer("width_px", r.width_px) && o.integer("height_px", r.height_px) &&
         o.str("encoded_sha256", r.encoded_sha256) && o.integer("encoded_bytes", r.encoded_bytes) &&
         o.integer("decoded_rgba_bytes", r.decoded_rgba_bytes) && o.str("data_base64", r.data_base64) &&
         o.json_map("extensions", r.extensions) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const SolidBrush& b) {
  JsonObjectOut<Sink> o(sink);
  // The kind is the tag by which brush_of picks its branch, so it comes first in this and the
  // other brush writers, with the same spelling as there.
  return o.open() && o.str("kind", "solid") && o.str("color", b.color) && o.json_map("extensions", b.extensions) &&
         o.close();
}
template <class Sink>
bool write_json(Sink& sink, const LinearGradientBrush& b) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "linear_gradient") && o.f64_array("start_mil", b.start_mil) &&
         o.f64_array("end_mil", b.end_mil) && o.str("start_color", b.start_color) && o.str("end_color", b.end_color) &&
         o.json_map("extensions", b.extensions) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const PatternBrush& b) {
  JsonObjectOut<Sink> o(sink);
  // The six geometry members from export_from_mil to source_size_mil must keep this sequence,
  // which brush_of repeats in the list it loops over.
  return o.open() && o.str("kind", "pattern") && o.str("export_resource_id", b.export_resource_id) &&
         o.str("source_resource_id", b.source_resource_id) && o.f64_array("export_from_mil", b.export_from_mil) &&
         o.f64_array("export_direction_mil", b.export_direction_mil) && o.f64_array("export_size_mil", b.export_size_mil) &&
         o.f64_array("source_from_mil", b.source_from_mil) && o.f64_array("source_to_mil", b.source_to_mil) &&
         o.f64_array("source_size_mil", b.source_size_mil) && o.f64("source_slope_degree", b.source_slope_degree) &&
         o.f64("opacity", b.opacity) && o.json_map("extensions", b.extensions) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const Stroke& s) {
  JsonObjectOut<Sink> o(sink);
  // An absent minimum width and a non-finite one both become null and read back as absent. In the
  // plain number members a null makes the reader refuse the stroke.
  return o.open() && o.str("color", s.color) && o.f64("transformed_width_mil", s.transformed_width_mil) &&
         o.f64("realized_width_mil", s.realized_width_mil) && o.f64("device_pixels_per_mil", s.device_pixels_per_mil) &&
         o.nullable_f64("minimum_device_width_px", s.minimum_device_width_px) && o.boolean("thickened", s.thickened) &&
         o.boolean("antialias", s.antialias) && o.field("line_join", s.line_join) && o.f64("miter_limit", s.miter_limit) &&
         o.field("start_cap", s.start_cap) && o.field("end_cap", s.end_cap) && o.field("dash_cap", s.dash_cap) &&
         o.field("dash_style", s.dash_style) && o.f64_array("dash_values", s.dash_values) &&
         o.f64("dash_offset", s.dash_offset) && o.str("dash_units", schematic::paint_ir::kDashUnitsName) &&
         o.json_map("extensions", s.extensions) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const StrokePaint& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "stroke") && o.field("stroke", p.stroke) && o.close();
}
// Writes no fill_rule. The reader asks for that member only in polygon paints, and there it fails
// without it.
template <class Sink>
bool write_json(Sink& sink, const FillPaint& p) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "fill") && o.field("brush", p.brush) && o.close();
}

template <class Sink>
bool write_json(Sink& sink, const TemplateOrdinalLocator& l) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "template_ordinal") && o.field("record_kind", l.record_kind) &&
         o.str("template_kind", l.template_kind) && o.integer("ordinal", l.ordinal) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const SyntheticLocator& l) {
  JsonObjectOut<Sink> o(sink);
  // The field is called name_space because namespace is a reserved word in C++; the JSON member
  // can use the plain word.
  return o.open() && o.str("kind", "synthetic") && o.field("record_kind", l.record_kind) &&
         o.str("namespace", l.name_space) && o.integer("ordinal", l.ordinal) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const PlacementLocator& l) {
  JsonObjectOut<Sink> o(sink);
  // Without a unique id the member is still written, as null, since the reader expects it in this
  // place.
  return o.open() && o.str("kind", "placement") && o.str("base_source_key", l.base_source_key) &&
         o.str("instance_id", l.instance_id) && o.field("record_kind", l.record_kind) &&
         o.nullable_str("unique_id", l.unique_id) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const ExtractionLocator& l) {
  JsonObjectOut<Sink> o(sink);
  return o.open() && o.str("kind", "extraction") && o.str("base_source_key", l.base_source_key) &&
         o.field("record_kind", l.record_kind) && o.nullable_str("unique_id", l.unique_id) && o.close();
}
template <class Sink>
bool write_json(Sink& sink, const PaintSource& s) {
  JsonObjectOut<Sink> o(sink);
  // record_kind appears here as well as inside the locator; the reader takes both, each from its
  // own object.
  return o.open() && o.str("source_key", s.source_key) && o.field("locator", s.locator) &&
         o.field("record_kind", s.record_kind) && o.nullable_str("unique_id", s.unique_id) &&
         o.nullable_i64("part_id", s.part_id) && o.nullable_i64("display_mode", s.display_mode) &&
         o.field("role", s.role) && o.json_map("extensions", s.extensions) && o.close();
}
// The "source" member of a command: the paint source, or null.
template <class Sink>
bool write_paint_source_field(JsonObjectOut<Sink>& o, const std::optional<PaintSource>& source) {
  // Both branches write the key, the null one in two steps because there is no source to hand to
  // field. Dropping the key would put the next member where the reader expects "source".
  return source ? o.field("source", *source) : (o.key("source") && write_null(o.sink()));
}

}  // namespace norvex::design::json_output
