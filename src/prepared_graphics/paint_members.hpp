/*
 * Each record type has a describe overload that lists JSON names beside pointers to members, and
 * each enumeration a value_names overload that hands out its table of words. A generic writer such
 * as write_json takes a value, picks the overload by the tag RowOf<T>, and writes the members in
 * the order listed, going down into nested records the same way. Nothing here holds state: the
 * descriptions are constant expressions, so the order and spelling of the arguments are the
 * document format itself. The using declarations at the end carry the overloads into the namespace
 * of the described types, and a type added here is reached through them too.
 */
#pragma once

// The writers of the drawing-command document's members: the coordinate space, resources,
// extensions, the style members of commands (paint, brush, stroke and their enumerations), the
// paint source of a command and the members of each command kind; a number that is not finite
// is written null.

#include <optional>

#include "core/json_rows/row_fields.hpp"
#include "design/json_rows.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/document/paint_ir/wire_names.hpp"

namespace norvex::prepared_graphics::paint_rows {

using core::json_rows::constant;
using core::json_rows::derived;
using core::json_rows::field;
using core::json_rows::inlined;
using core::json_rows::nullable;
using core::json_rows::omitted;
using core::json_rows::row_fields;
using core::json_rows::RowOf;

using core::json_rows::constant;
using core::json_rows::derived;
using core::json_rows::field;
using core::json_rows::inlined;
using core::json_rows::nullable;
using core::json_rows::omitted;
using core::json_rows::row_fields;
using core::json_rows::RowOf;

// The values are the drawing-command document's own; these names are their older spellings.
using PaintExtensions = schematic::paint_ir::PaintExtensions;
using ResourceUse = schematic::paint_ir::PaintResourceUse;
// A reference to the document's own table, not a copy of it, so a word changed there changes here
// as well. The name tables below are bound the same way.
inline constexpr const auto& kResourceUseNames = schematic::paint_ir::kPaintResourceUseNames;
using LineJoin = schematic::paint_ir::LineJoin;
inline constexpr const auto& kLineJoinNames = schematic::paint_ir::kLineJoinNames;
using StrokeCap = schematic::paint_ir::LineCap;
// One table serves the start, end and dash caps of a stroke; the test shows "flat" written for the
// three of them.
inline constexpr const auto& kStrokeCapNames = schematic::paint_ir::kLineCapNames;
using DashStyle = schematic::paint_ir::DashStyle;
inline constexpr const auto& kDashStyleNames = schematic::paint_ir::kDashStyleNames;
using PaintPass = schematic::paint_ir::PaintPass;
inline constexpr const auto& kPaintPassNames = schematic::paint_ir::kPaintPassNames;
using SourceRole = schematic::paint_ir::PaintSourceRole;
// The words for what a source stands for in a drawing. Groups have a separate role table further
// down, although both are written under the JSON name "role".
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

// ---- Names

constexpr const auto& value_names(RowOf<ResourceUse>) { return kResourceUseNames; }
// The parameter is an empty-handed tag: it has no name and is never read, and serves only to
// select the overload by type. Returning a reference keeps the table from being copied. The test
// shows the effect: LineJoin::MiterOrBevel comes out as "miter_or_bevel".
constexpr const auto& value_names(RowOf<LineJoin>) { return kLineJoinNames; }
constexpr const auto& value_names(RowOf<StrokeCap>) { return kStrokeCapNames; }
constexpr const auto& value_names(RowOf<DashStyle>) { return kDashStyleNames; }
constexpr const auto& value_names(RowOf<PaintPass>) { return kPaintPassNames; }
constexpr const auto& value_names(RowOf<SourceRole>) { return kSourceRoleNames; }
constexpr const auto& value_names(RowOf<schematic::paint_ir::PaintSourceKind>) {
  return schematic::paint_ir::kPaintSourceKindNames;
}
constexpr const auto& value_names(RowOf<schematic::paint_ir::PaintProfile>) {
  return schematic::paint_ir::kPaintProfileNames;
}


// The "coordinate_space" of every document: its words only, the same in each.
struct PaintCoordinateSpace {};

// ---- The members of each record in their JSON order

constexpr auto describe(RowOf<PaintCoordinateSpace>) {
  // These members are constants, so nothing is read from the object, which is why an empty struct
  // is enough. The two rectangle orders differ because y grows upwards in mil, where the bottom
  // edge comes before the top, while pixel rectangles start at the top. A mil rectangle 100 wide
  // and 50 high at the origin is thus 0, 0, 100, 50. A row vector with a 3x2 matrix means that a
  // point multiplies from the left, with the translation in the last row.
  return row_fields("PaintCoordinateSpace", constant("unit", "mil"), constant("x_axis", "right"),
                    constant("y_axis", "up"), constant("origin", "norvex_source"),
                    constant("rectangle_order", "left_bottom_right_top"),
                    constant("pixel_rectangle_order", "left_top_right_bottom"),
                    constant("affine_convention", "row_vector_3x2"), constant("angle_unit", "degree"),
                    constant("positive_rotation", "counterclockwise"));
}

// Both "kind" and "media_type" are constants, so a resource can be described as a PNG and nothing
// else; another format would need them to become fields. "uses" is a list because one picture may
// serve several purposes, and an empty list is still written, as []. The encoded picture travels
// inside the document as text, which can make this by far the longest record to write.
constexpr auto describe(RowOf<PaintResource>) {
  using R = PaintResource;
  return row_fields("PaintResource", field("id", &R::id), constant("kind", "png"), field("uses", &R::uses),
                    constant("media_type", "image/png"), field("width_px", &R::width_px),
                    field("height_px", &R::height_px), field("encoded_sha256", &R::encoded_sha256),
                    field("encoded_bytes", &R::encoded_bytes), field("decoded_rgba_bytes", &R::decoded_rgba_bytes),
                    field("data_base64", &R::data_base64), field("extensions", &R::extensions));
}

// The constant "kind" comes first in each brush so that a reader knows which members follow. The
// brush is written as this object directly, with no wrapper around it.
constexpr auto describe(RowOf<SolidBrush>) {
  using R = SolidBrush;
  return row_fields("SolidBrush", constant("kind", "solid"), field("color", &R::color),
                    field("extensions", &R::extensions));
}
// There are two colours, one for each end point, and no member for stops between them.
constexpr auto describe(RowOf<LinearGradientBrush>) {
  using R = LinearGradientBrush;
  return row_fields("LinearGradientBrush", constant("kind", "linear_gradient"), field("start_mil", &R::start_mil),
                    field("end_mil", &R::end_mil), field("start_color", &R::start_color),
                    field("end_color", &R::end_color), field("extensions", &R::extensions));
}
// The pattern is described twice, side by side: the export members give a start, a direction and a
// size, the source members two end points, a size and a slope. Neither set is worked out from the
// other here, so whoever fills the brush must supply both.
constexpr auto describe(RowOf<PatternBrush>) {
  using R = PatternBrush;
  return row_fields("PatternBrush", constant("kind", "pattern"), field("export_resource_id", &R::export_resource_id),
                    field("source_resource_id", &R::source_resource_id),
                    field("export_from_mil", &R::export_from_mil),
                    field("export_direction_mil", &R::export_direction_mil),
                    field("export_size_mil", &R::export_size_mil), field("source_from_mil", &R::source_from_mil),
                    field("source_to_mil", &R::source_to_mil), field("source_size_mil", &R::source_size_mil),
                    field("source_slope_degree", &R::source_slope_degree), field("opacity", &R::opacity),
                    field("extensions", &R::extensions));
}

// The minimum device width is nullable, so its absence is written as null and the member itself
// stays in place. The plain number fields have no such absent state: a null there, as for an
// infinite realized width, means that the number was not finite. "dash_units" is a constant that
// says how to read the dash values: as multiples of the stroke width, so a value of 3 on a stroke
// 10 mil wide is a dash of 30 mil.
constexpr auto describe(RowOf<Stroke>) {
  using R = Stroke;
  return row_fields("Stroke", field("color", &R::color), field("transformed_width_mil", &R::transformed_width_mil),
                    field("realized_width_mil", &R::realized_width_mil),
                    field("device_pixels_per_mil", &R::device_pixels_per_mil),
                    nullable("minimum_device_width_px", &R::minimum_device_width_px),
                    field("thickened", &R::thickened), field("antialias", &R::antialias),
                    field("line_join", &R::line_join), field("miter_limit", &R::miter_limit),
                    field("start_cap", &R::start_cap), field("end_cap", &R::end_cap), field("dash_cap", &R::dash_cap),
                    field("dash_style", &R::dash_style), field("dash_values", &R::dash_values),
                    field("dash_offset", &R::dash_offset),
                    constant("dash_units", schematic::paint_ir::kDashUnitsName),
                    field("extensions", &R::extensions));
}

// The stroke is nested under its own name instead of being merged with "kind", so the same Stroke
// description also serves commands that take a stroke directly.
constexpr auto describe(RowOf<StrokePaint>) {
  return row_fields("StrokePaint", constant("kind", "stroke"), field("stroke", &StrokePaint::stroke));
}
// A fill has two "kind" members at different depths: the outer one says that the paint is a fill,
// the inner one which brush it uses.
constexpr auto describe(RowOf<FillPaint>) {
  return row_fields("FillPaint", constant("kind", "fill"), field("brush", &FillPaint::brush));
}

// The locator forms share the member name "locator" in a source, so each one states its "kind"
// first. This form has no unique id: the record is found by its kind, its template kind and its
// ordinal.
constexpr auto describe(RowOf<TemplateOrdinalLocator>) {
  using R = TemplateOrdinalLocator;
  return row_fields("TemplateOrdinalLocator", constant("kind", "template_ordinal"),
                    field("record_kind", &R::record_kind), field("template_kind", &R::template_kind),
                    field("ordinal", &R::ordinal));
}
constexpr auto describe(RowOf<SyntheticLocator>) {
  using R = SyntheticLocator;
  // The JSON name is "namespace", a reserved word in C++, hence the different spelling of the
  // member. The quoted name is the one that readers of the document depend on.
  return row_fields("SyntheticLocator", constant("kind", "synthetic"), field("record_kind", &R::record_kind),
                    field("namespace", &R::name_space), field("ordinal", &R::ordinal));
}
// A placed record is named by the key of its base source together with the instance, so two
// instances of one base record have different locators. A missing unique id is written as null.
constexpr auto describe(RowOf<PlacementLocator>) {
  using R = PlacementLocator;
  return row_fields("PlacementLocator", constant("kind", "placement"), field("base_source_key", &R::base_source_key),
                    field("instance_id", &R::instance_id), field("record_kind", &R::record_kind),
                    nullable("unique_id", &R::unique_id));
}
// These are the members of a placement without the instance id; the "kind" is what keeps the two
// forms apart when the rest agrees.
constexpr auto describe(RowOf<ExtractionLocator>) {
  using R = ExtractionLocator;
  return row_fields("ExtractionLocator", constant("kind", "extraction"),
                    field("base_source_key", &R::base_source_key), field("record_kind", &R::record_kind),
                    nullable("unique_id", &R::unique_id));
}
// The record kind and unique id can appear both here and inside the locator. Each is written from
// its own member and the two are not compared, so the code that builds a source has to keep them
// in step. The optional members are written as null when empty, which keeps the set of names the
// same for every source.
constexpr auto describe(RowOf<PaintSource>) {
  using R = PaintSource;
  return row_fields("PaintSource", field("source_key", &R::source_key), field("locator", &R::locator),
                    field("record_kind", &R::record_kind), nullable("unique_id", &R::unique_id),
                    nullable("part_id", &R::part_id), nullable("display_mode", &R::display_mode),
                    field("role", &R::role), field("extensions", &R::extensions));
}
// ---- The drawing commands

using GroupRole = schematic::paint_ir::PaintGroupKind;
// These are the words for a group's role, distinct from the source roles above.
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


// GroupRole and SourceRole must remain different enumeration types: if both named one type, the
// two overloads would have the same signature and the header would not compile.
constexpr const auto& value_names(RowOf<GroupRole>) { return kGroupRoleNames; }
constexpr const auto& value_names(RowOf<FillRule>) { return kFillRuleNames; }

// ---- The members of each command kind, "kind" first; the command adds "extensions" after them

constexpr auto describe(RowOf<BeginGroup>) {
  using R = BeginGroup;
  // The occurrence id is repeated by the matching end_group, which lets a reader pair the two.
  // Bounds may be null for a group that has none, whereas the source is a plain field.
  return row_fields("BeginGroup", constant("kind", "begin_group"), field("occurrence_id", &R::occurrence_id),
                    field("name", &R::name), field("role", &R::role), field("paint_pass", &R::paint_pass),
                    nullable("bounds_mil", &R::bounds_mil), field("source", &R::source));
}
constexpr auto describe(RowOf<EndGroup>) {
  return row_fields("EndGroup", constant("kind", "end_group"), field("occurrence_id", &EndGroup::occurrence_id));
}
// The matrix follows the affine convention stated in the coordinate space, so swapping rows and
// columns here would change the meaning of existing documents.
constexpr auto describe(RowOf<PushTransform>) {
  return row_fields("PushTransform", constant("kind", "push_transform"), field("transform", &PushTransform::transform));
}
// A pop names no transform: it undoes the latest push still open, so the order of the commands
// carries the pairing.
constexpr auto describe(RowOf<PopTransform>) { return row_fields("PopTransform", constant("kind", "pop_transform")); }
constexpr auto describe(RowOf<PushClip>) {
  return row_fields("PushClip", constant("kind", "push_clip"), field("rect_mil", &PushClip::rect_mil));
}
constexpr auto describe(RowOf<PopClip>) { return row_fields("PopClip", constant("kind", "pop_clip")); }
// Lines take a stroke directly, not a paint, so the object has no "kind" wrapper around the stroke
// and a line command cannot express a fill.
constexpr auto describe(RowOf<DrawLines>) {
  using R = DrawLines;
  return row_fields("DrawLines", constant("kind", "draw_lines"), field("points_mil", &R::points_mil),
                    field("stroke", &R::stroke), field("source", &R::source));
}
// Angles are in degrees and positive ones turn counterclockwise, as the coordinate space says.
// With y upwards, a start of 0 and a sweep of 90 runs from the right side to the top.
constexpr auto describe(RowOf<DrawArc>) {
  using R = DrawArc;
  return row_fields("DrawArc", constant("kind", "draw_arc"), field("center_mil", &R::center_mil),
                    field("width_mil", &R::width_mil), field("height_mil", &R::height_mil),
                    field("start_degree", &R::start_degree), field("sweep_degree", &R::sweep_degree),
                    field("stroke", &R::stroke), field("source", &R::source));
}
// The command has a single paint, which is either a stroke or a fill, so an ellipse with both an
// interior and an outline takes two commands.
constexpr auto describe(RowOf<DrawEllipse>) {
  using R = DrawEllipse;
  return row_fields("DrawEllipse", constant("kind", "draw_ellipse"), field("center_mil", &R::center_mil),
                    field("width_mil", &R::width_mil), field("height_mil", &R::height_mil),
                    field("paint", &R::paint), field("source", &R::source));
}
// A polygon set's fill carries its fill rule; its stroke is the plain stroke paint.
constexpr auto describe(RowOf<PolygonFill>) {
  using R = PolygonFill;
  // The "kind" is the same word as in a plain fill paint; what differs is the fill rule after the
  // brush. Readers must therefore expect the extra member from the command that holds the paint,
  // not from "kind".
  return row_fields("PolygonFill", constant("kind", "fill"), field("brush", &R::brush),
                    field("fill_rule", &R::fill_rule));
}
// One command holds several figures under one paint, which is why the fill rule matters: it
// decides whether a figure lying inside another is filled or left as a hole. Splitting the figures
// into separate commands would lose that.
constexpr auto describe(RowOf<DrawPolygons>) {
  using R = DrawPolygons;
  return row_fields("DrawPolygons", constant("kind", "draw_polygons"), field("figures_mil", &R::figures_mil),
                    field("paint", &R::paint), field("source", &R::source));
}
// The two radii are separate, so a corner may be a quarter of an ellipse and not just of a circle.
constexpr auto describe(RowOf<DrawRoundedRectangle>) {
  using R = DrawRoundedRectangle;
  return row_fields("DrawRoundedRectangle", constant("kind", "draw_rounded_rectangle"),
                    field("rect_mil", &R::rect_mil), field("radius_x_mil", &R::radius_x_mil),
                    field("radius_y_mil", &R::radius_y_mil), field("paint", &R::paint),
                    field("source", &R::source));
}
// The rotation belongs to the font, not to the text command, which gives just an anchor. The size
// in mil is written even when a fixed device size is present; null for the latter means that none
// is set.
constexpr auto describe(RowOf<PaintFont>) {
  using R = PaintFont;
  return row_fields("PaintFont", field("family", &R::family), nullable("localized_family", &R::localized_family),
                    field("size_mil", &R::size_mil), field("rotation_degree", &R::rotation_degree),
                    field("line_space_ratio", &R::line_space_ratio), field("bold", &R::bold),
                    field("italic", &R::italic), field("underline", &R::underline),
                    field("strikeout", &R::strikeout), nullable("fixed_device_size_px", &R::fixed_device_size_px),
                    field("extensions", &R::extensions));
}
// Text takes a brush directly, without the fill wrapper that shapes use, so it has no form for
// stroked outlines.
constexpr auto describe(RowOf<DrawText>) {
  using R = DrawText;
  return row_fields("DrawText", constant("kind", "draw_text"), field("anchor_mil", &R::anchor_mil),
                    field("text", &R::text), field("font", &R::font), field("brush", &R::brush),
                    field("source", &R::source));
}
// The picture is named by its resource id and its data stays in the resource, so drawing one
// picture many times does not repeat its encoded bytes.
constexpr auto describe(RowOf<DrawImage>) {
  using R = DrawImage;
  return row_fields("DrawImage", constant("kind", "draw_image"), field("destination_mil", &R::destination_mil),
                    field("source_pixel", &R::source_pixel), field("opacity", &R::opacity),
                    field("resource_id", &R::resource_id), field("source", &R::source));
}

}  // namespace norvex::prepared_graphics::paint_rows

// The paint document's types are described here, where that document is written; lookup by
// argument finds their descriptions in their own namespace.
namespace norvex::schematic::paint_ir {
using prepared_graphics::paint_rows::describe;
using prepared_graphics::paint_rows::value_names;
}  // namespace norvex::schematic::paint_ir
