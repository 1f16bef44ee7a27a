#include "sch/primitives/vertex_shape_records.hpp"

#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {


constexpr std::array<std::string_view, 4> kBezierKeys = {"LineWidth", "Color", kVerticesEntry, "UniqueID"};
constexpr std::array<std::string_view, 7> kPolygonKeys = {"LineWidth", "Color",        "AreaColor", "IsSolid",
                                                          "Transparent", kVerticesEntry, "UniqueID"};
constexpr std::array<std::string_view, 9> kPolylineKeys = {"LineWidth",     "LineStyle", "StartLineShape",
                                                           "EndLineShape",  "LineShapeSize", "Color",
                                                           kVerticesEntry,  "LineStyleExt",  "UniqueID"};
constexpr std::array<std::string_view, 11> kIeeeSymbolKeys = {
    "Symbol",         "Location.X",  "Location.X_Frac", "Location.Y", "Location.Y_Frac", "ScaleFactor",
    "ScaleFactor_Frac", "Orientation", "LineWidth",       "Color",      "Mirror"};

template <class Record>
SchResult<Record> parse_vertex_kind(RawFields fields) {
  auto shape = parse_vertex_shape_fields(trim_field_values(std::move(fields)));
  if (!shape) return platform::forward_error(shape);
  Record r;
  r.shape = std::move(*shape);
  const RawFields& working = r.shape.graphical.stored_fields();
  auto width = parse_line_width(working);
  if (!width) return platform::forward_error(width);
  r.line_width = width->width;
  r.line_width_present = width->present;
  return r;
}

}  // namespace

SchResult<VertexShapeCommon> parse_vertex_shape_fields(RawFields working_fields) {
  VertexShapeCommon shape;
  if (auto read = read_graphical_fields(std::move(working_fields), false, shape.graphical); !read) {
    return platform::forward_error(read);
  }
  const RawFields& working = shape.graphical.stored_fields();
  adopt_unique_id(shape.graphical);
  auto vertices = parse_vertex_list(working);
  if (!vertices) return platform::forward_error(vertices);
  shape.vertices = std::move(*vertices);
  shape.vertex_count_as_read = shape.vertices.size();
  for (std::size_t i = 1; i <= shape.vertex_count_as_read && !shape.stored_vertices_invalid; ++i) {
    shape.stored_vertices_invalid = vertex_has_invalid_parts(working, i);
  }
  return shape;
}

SchResult<RawFields> write_vertex_shape_fields(const VertexShapeCommon& shape, std::uint8_t record_number,
                                               bool drop_zero_wholes) {
  const GraphicalCommon& g = shape.graphical;
  auto out = write_graphical_fields(g, record_number);
  if (!out) return out;
  for (std::string_view key : {"Location.X", "Location.Y", "Location.X_Frac", "Location.Y_Frac"}) out->remove(key);
  // A record read from a file whose path was not replaced keeps its vertex keys as stored: the
  // suite leaves out zero coordinates, and setting them again would add them to a record nobody
  // edited.
  if (shape.vertices_changed || (!g.from_record && !shape.stored_vertices_invalid)) {
    if (auto ok = write_vertex_list(g.from_record, g.upper_case_keys, *out, shape.vertices, shape.vertex_count_as_read,
                                    shape.vertices_changed, drop_zero_wholes);
        !ok) {
      return platform::forward_error(ok);
    }
  }
  return out;
}

SchResult<BezierRecord> parse_bezier_record(RawFields fields) {
  auto r = parse_vertex_kind<BezierRecord>(std::move(fields));
  if (!r) return r;
  GraphicalCommon& g = r->shape.graphical;
  fill_absent_color(g.color);
  set_fixed_color(g.area_color, kSilverAreaColor);
  return r;
}

SchResult<RawFields> write_bezier_record(const BezierRecord& r) {
  const GraphicalCommon& g = r.shape.graphical;
  auto out = write_vertex_shape_fields(r.shape, 5, false);
  if (!out) return out;
  write_changed_integer_field(g.write_context(), *out, "LineWidth", "LINEWIDTH", r.line_width);
  out->remove("LineStyle");
  out->remove("LineStyleExt");
  if (!g.from_record) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), kBezierKeys);
}

SchResult<PolygonRecord> parse_polygon_record(RawFields fields) {
  auto r = parse_vertex_kind<PolygonRecord>(std::move(fields));
  if (!r) return r;
  const RawFields& working = r->shape.graphical.stored_fields();
  r->is_solid = stored_bool(working, "IsSolid");
  r->is_solid_present = working.contains("IsSolid");
  r->transparent = stored_bool(working, "Transparent");
  r->transparent_present = working.contains("Transparent");
  fill_absent_colors(r->shape.graphical);
  return r;
}

SchResult<RawFields> write_polygon_record(const PolygonRecord& r) {
  const GraphicalCommon& g = r.shape.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_vertex_shape_fields(r.shape, 7, true);
  if (!out) return out;
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  out->remove("LineStyle");
  out->remove("LineStyleExt");
  write_changed_bool_field(ctx, *out, "IsSolid", "ISSOLID", r.is_solid);
  write_changed_bool_field(ctx, *out, "Transparent", "TRANSPARENT", r.transparent);
  return order_record_fields(g.from_record, std::move(*out), kPolygonKeys);
}

SchResult<PolylineRecord> parse_polyline_record(RawFields fields) {
  auto r = parse_vertex_kind<PolylineRecord>(std::move(fields));
  if (!r) return r;
  const RawFields& working = r->shape.graphical.stored_fields();
  const std::int64_t style = read_integer_or_zero(working, "LineStyle");
  r->line_style_ext = read_integer_or_zero(working, "LineStyleExt");
  r->start_line_shape = read_integer_or_zero(working, "StartLineShape");
  r->end_line_shape = read_integer_or_zero(working, "EndLineShape");
  r->line_shape_size = read_integer_or_zero(working, "LineShapeSize");
  r->line_style_present = working.contains("LineStyle");
  r->line_style_ext_present = working.contains("LineStyleExt");
  r->start_line_shape_present = working.contains("StartLineShape");
  r->end_line_shape_present = working.contains("EndLineShape");
  r->line_shape_size_present = working.contains("LineShapeSize");
  r->line_style = std::max(style, r->line_style_ext);
  if (r->line_style < 0 || r->line_style > 3) {
    return std::unexpected(invalid_geometry_value("LineStyle", "line style must be 0..=3"));
  }
  for (auto [key, shape] : {std::pair{"StartLineShape", &r->start_line_shape}, std::pair{"EndLineShape", &r->end_line_shape}}) {
    if (*shape < 0) return std::unexpected(invalid_geometry_value(key, "line shape must be non-negative"));
    if (*shape > 6) *shape = 0;
  }
  r->line_shape_size = check_line_shape_size(r->line_shape_size);
  GraphicalCommon& g = r->shape.graphical;
  fill_absent_color(g.color);
  set_fixed_color(g.area_color, kSilverAreaColor);
  return r;
}

SchResult<RawFields> write_polyline_record(const PolylineRecord& r) {
  const GraphicalCommon& g = r.shape.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_vertex_shape_fields(r.shape, 6, true);
  if (!out) return out;
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  if (auto ok = write_line_style(ctx, *out, r.line_style, false); !ok) return platform::forward_error(ok);
  if (!g.from_record) out->remove("AreaColor");
  write_changed_integer_field(ctx, *out, "StartLineShape", "STARTLINESHAPE", r.start_line_shape);
  write_changed_integer_field(ctx, *out, "EndLineShape", "ENDLINESHAPE", r.end_line_shape);
  write_changed_integer_field(ctx, *out, "LineShapeSize", "LINESHAPESIZE", r.line_shape_size);
  return order_record_fields(g.from_record, std::move(*out), kPolylineKeys);
}

SchResult<IeeeSymbolRecord> parse_ieee_symbol_record(RawFields fields) {
  IeeeSymbolRecord r;
  if (auto read = read_graphical_fields(trim_field_values(std::move(fields)), true, r.graphical); !read) {
    return platform::forward_error(read);
  }
  const RawFields& working = r.graphical.stored_fields();
  r.graphical.common.unique_id.reset();
  r.symbol = read_integer_or_zero(working, "Symbol");
  r.symbol_present = working.contains("Symbol");
  r.orientation = read_integer_or_zero(working, "Orientation");
  r.orientation_present = working.contains("Orientation");
  if (r.orientation < 0 || r.orientation > 3) {
    return std::unexpected(invalid_geometry_value("Orientation", "orientation must be 0..=3"));
  }
  auto width = parse_line_width(working);
  if (!width) return platform::forward_error(width);
  r.line_width = width->width;
  r.line_width_present = width->present;
  const CoordRead scale = read_coord_field(working, "ScaleFactor", "");
  r.scale_factor = SchCoord{scale.whole, scale.fraction};
  r.scale_factor_present = scale.present;
  fill_absent_color(r.graphical.color);
  set_fixed_color(r.graphical.area_color, kSilverAreaColor);
  if (r.symbol < 0 || r.symbol > 36) return std::unexpected(invalid_geometry_value("Symbol", "IEEE symbol must be 0..=36"));
  r.mirror = stored_bool(working, "Mirror");
  r.mirror_present = working.contains("Mirror");
  return r;
}

SchResult<RawFields> write_ieee_symbol_record(const IeeeSymbolRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 3);
  if (!out) return out;
  out->remove("IsMirrored");
  write_changed_integer_field(ctx, *out, "Symbol", "SYMBOL", r.symbol);
  write_changed_integer_field(ctx, *out, "Orientation", "ORIENTATION", r.orientation);
  write_changed_bool_field(ctx, *out, "Mirror", "MIRROR", r.mirror);
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  if (auto ok = write_coord_field(ctx, *out, "ScaleFactor", "", r.scale_factor.whole, r.scale_factor.fraction); !ok) {
    return platform::forward_error(ok);
  }
  out->remove("AreaColor");
  out->remove("UniqueID");
  out->remove("%UTF8%UniqueID");
  return order_record_fields(g.from_record, std::move(*out), kIeeeSymbolKeys);
}

SchResult<void> set_vertices_from_mils(VertexShapeCommon& shape, const std::vector<std::pair<double, double>>& points) {
  if (points.size() > kMaxCanonicalVertexTotal) {
    return std::unexpected(invalid_geometry_value("LocationCount", "combined vertex count must be 0..=32817"));
  }
  VertexList vertices;
  if (auto room = reserve_items(vertices, points.size(), "set_vertices_from_mils/vertices"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& [x, y] : points) {
    const SchPoint point{coord_from_mils(x), coord_from_mils(y)};
    if (auto ok = check_point_fields("Points", point); !ok) return ok;
    vertices.push_back(point);
  }
  shape.vertices = std::move(vertices);
  shape.vertices_changed = true;
  return {};
}

}  // namespace norvex::sch
