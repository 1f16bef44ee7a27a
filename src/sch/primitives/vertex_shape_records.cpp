/*
 * Converts beziers, polygons, polylines and IEEE symbols between raw key fields and typed records,
 * and replaces a shape's vertices from points in mils. The three vertex kinds share a core that
 * handles the graphical fields and the vertex list, and two templates add a per-kind field table
 * on top of it. Each public function then applies its own color, style and key-removal rules. IEEE
 * symbols have no vertex list and go through the graphical helpers directly. An edited vertex list
 * reaches the output through the vertices_changed flag, which the shared writer tests.
 */
#include "sch/primitives/vertex_shape_records.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/forward_error.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/primitives/described_fields.hpp"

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

using Bezier = described::Of<BezierRecord>;
constexpr auto kBezierFields = std::to_array<described::Field<BezierRecord>>({
    Bezier::line_width(&BezierRecord::line_width, &BezierRecord::line_width_present),
});
using Polygon = described::Of<PolygonRecord>;
constexpr auto kPolygonFields = std::to_array<described::Field<PolygonRecord>>({
    Polygon::line_width(&PolygonRecord::line_width, &PolygonRecord::line_width_present),
    Polygon::flag("IsSolid", "ISSOLID", &PolygonRecord::is_solid, &PolygonRecord::is_solid_present),
    Polygon::flag("Transparent", "TRANSPARENT", &PolygonRecord::transparent, &PolygonRecord::transparent_present),
});
// The polyline's style, between its width and its line shapes, has rules of its own.
using Polyline = described::Of<PolylineRecord>;
constexpr auto kPolylineFields = std::to_array<described::Field<PolylineRecord>>({
    Polyline::line_width(&PolylineRecord::line_width, &PolylineRecord::line_width_present),
});
constexpr auto kPolylineShapeFields = std::to_array<described::Field<PolylineRecord>>({
    Polyline::integer("StartLineShape", "STARTLINESHAPE", &PolylineRecord::start_line_shape,
                      &PolylineRecord::start_line_shape_present),
    Polyline::integer("EndLineShape", "ENDLINESHAPE", &PolylineRecord::end_line_shape,
                      &PolylineRecord::end_line_shape_present),
    Polyline::integer("LineShapeSize", "LINESHAPESIZE", &PolylineRecord::line_shape_size,
                      &PolylineRecord::line_shape_size_present),
});
// The symbol's range is checked after the rest is read.
using IeeeSymbol = described::Of<IeeeSymbolRecord>;
constexpr auto kIeeeSymbolFields = std::to_array<described::Field<IeeeSymbolRecord>>({
    IeeeSymbol::integer("Symbol", "SYMBOL", &IeeeSymbolRecord::symbol, &IeeeSymbolRecord::symbol_present),
    IeeeSymbol::bounded("Orientation", "ORIENTATION", &IeeeSymbolRecord::orientation,
                        &IeeeSymbolRecord::orientation_present, 3, "orientation must be 0..=3"),
    IeeeSymbol::flag("Mirror", "MIRROR", &IeeeSymbolRecord::mirror, &IeeeSymbolRecord::mirror_present),
    IeeeSymbol::line_width(&IeeeSymbolRecord::line_width, &IeeeSymbolRecord::line_width_present),
    IeeeSymbol::coord("ScaleFactor", "ScaleFactor_Frac", &IeeeSymbolRecord::scale_factor,
                      &IeeeSymbolRecord::scale_factor_present, described::Presence::kWholeKey),
});

// The common shape is parsed first and moved into the result, because the table is then read from
// the fields stored inside that shape. R is deduced from the table, so passing a kind's table
// selects its record type.
template <class R, std::size_t N>
SchResult<R> parse_vertex_kind(RawFields fields, const std::array<described::Field<R>, N>& table) {
  auto shape = parse_vertex_shape_fields(trim_field_values(std::move(fields)));
  if (!shape) return platform::forward_error(shape);
  SchResult<R> r(std::in_place);
  r->shape = std::move(*shape);
  if (auto read = described::read_fields<R>(r->shape.graphical.stored_fields(), *r, table); !read) {
    return platform::forward_error(read);
  }
  return r;
}

// Writes the shared shape before the table's fields, so the table works on output that already
// holds the graphical and vertex keys. Removing unwanted keys and ordering the rest is left to the
// caller.
template <class R, std::size_t N>
SchResult<RawFields> write_vertex_kind(const R& r, std::uint8_t record_number, bool drop_zero_wholes,
                                       const std::array<described::Field<R>, N>& table) {
  auto out = write_vertex_shape_fields(r.shape, record_number, drop_zero_wholes);
  if (!out) return out;
  if (auto ok = described::write_fields<R>(r.shape.graphical.write_context(), *out, r, table); !ok) {
    return platform::forward_error(ok);
  }
  return out;
}

}  // namespace

// Takes over the fields, then parses the vertices from the stored copy in shape.graphical. Colors
// are not filled in here, since outline kinds and the polygon use different helpers for that.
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
  // Vertices are numbered from 1 in the keys, so three of them are checked as 1, 2 and 3. The loop
  // stops at the first one with invalid parts, and an empty list leaves the flag as it was.
  for (std::size_t i = 1; i <= shape.vertex_count_as_read && !shape.stored_vertices_invalid; ++i) {
    shape.stored_vertices_invalid = vertex_has_invalid_parts(working, i);
  }
  return shape;
}

// A replaced vertex list is written for any record. An authored shape whose list was not replaced
// is written too, unless its stored vertices were marked invalid.
SchResult<RawFields> write_vertex_shape_fields(const VertexShapeCommon& shape, std::uint8_t record_number,
                                               bool drop_zero_wholes) {
  const GraphicalCommon& g = shape.graphical;
  auto out = write_graphical_fields(g, record_number);
  if (!out) return out;
  // These shapes are placed by their vertices, so a single location is removed even from a record
  // that was read with one.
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
  auto r = parse_vertex_kind(std::move(fields), kBezierFields);
  if (r) fill_outline_colors(r->shape.graphical);
  return r;
}

// Passes false for drop_zero_wholes, where the polygon and polyline writers pass true.
SchResult<RawFields> write_bezier_record(const BezierRecord& r) {
  const GraphicalCommon& g = r.shape.graphical;
  auto out = write_vertex_kind(r, 5, false, kBezierFields);
  if (!out) return out;
  // The style keys go whether or not the record came from a file, but AreaColor goes only from an
  // authored one, so a stored area color is not removed here.
  out->remove("LineStyle");
  out->remove("LineStyleExt");
  if (!g.from_record) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), kBezierKeys);
}

SchResult<PolygonRecord> parse_polygon_record(RawFields fields) {
  auto r = parse_vertex_kind(std::move(fields), kPolygonFields);
  // Uses fill_absent_colors, where the bezier, polyline and symbol parsers use
  // fill_outline_colors; the polygon's key list is also the only one here that names AreaColor.
  if (r) fill_absent_colors(r->shape.graphical);
  return r;
}

SchResult<RawFields> write_polygon_record(const PolygonRecord& r) {
  auto out = write_vertex_kind(r, 7, true, kPolygonFields);
  if (!out) return out;
  out->remove("LineStyle");
  out->remove("LineStyleExt");
  return order_record_fields(r.shape.graphical.from_record, std::move(*out), kPolygonKeys);
}

// Reads in three stages: the shared shape with its line width, the style, then the line shapes and
// their size. The style has to pass check_line_style before the line shapes are read.
SchResult<PolylineRecord> parse_polyline_record(RawFields fields) {
  auto r = parse_vertex_kind(std::move(fields), kPolylineFields);
  if (!r) return r;
  const RawFields& working = r->shape.graphical.stored_fields();
  r->line_style_ext = read_integer_or_zero(working, "LineStyleExt");
  r->line_style_present = working.contains("LineStyle");
  r->line_style_ext_present = working.contains("LineStyleExt");
  r->line_style = read_stored_line_style(working);
  if (auto ok = check_line_style(r->line_style); !ok) return platform::forward_error(ok);
  if (auto read = described::read_fields<PolylineRecord>(working, *r, kPolylineShapeFields); !read) {
    return platform::forward_error(read);
  }
  // A negative shape fails the record, but one above 6 is quietly turned into 0: 6 stays, 7
  // becomes 0 and -1 is an error.
  for (auto [key, shape] : {std::pair{"StartLineShape", &r->start_line_shape}, std::pair{"EndLineShape", &r->end_line_shape}}) {
    if (*shape < 0) return std::unexpected(invalid_geometry_value(key, "line shape must be non-negative"));
    if (*shape > 6) *shape = 0;
  }
  r->line_shape_size = check_line_shape_size(r->line_shape_size);
  fill_outline_colors(r->shape.graphical);
  return r;
}

// Writes the width, then the style, then the line shapes, which is why the plain fields are split
// over two tables.
SchResult<RawFields> write_polyline_record(const PolylineRecord& r) {
  const GraphicalCommon& g = r.shape.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_vertex_kind(r, 6, true, kPolylineFields);
  if (!out) return out;
  if (auto ok = write_line_style(ctx, *out, r.line_style, false); !ok) return platform::forward_error(ok);
  if (!g.from_record) out->remove("AreaColor");
  if (auto ok = described::write_fields<PolylineRecord>(ctx, *out, r, kPolylineShapeFields); !ok) {
    return platform::forward_error(ok);
  }
  return order_record_fields(g.from_record, std::move(*out), kPolylineKeys);
}

// Returns a symbol without a unique id, and the writer removes that key again. The symbol number
// must be 0 to 36, so 37 is refused even when the other fields read well.
SchResult<IeeeSymbolRecord> parse_ieee_symbol_record(RawFields fields) {
  auto r = read_graphical_kind<IeeeSymbolRecord>(trim_field_values(std::move(fields)), true);
  if (!r) return r;
  GraphicalCommon& g = r->graphical;
  // Drops whatever id the graphical reader may have set, in line with the writer, which removes
  // UniqueID and its UTF-8 twin.
  g.common.unique_id.reset();
  if (auto read = described::read_fields<IeeeSymbolRecord>(g.stored_fields(), *r, kIeeeSymbolFields); !read) {
    return platform::forward_error(read);
  }
  fill_outline_colors(g);
  if (r->symbol < 0 || r->symbol > 36) return std::unexpected(invalid_geometry_value("Symbol", "IEEE symbol must be 0..=36"));
  return r;
}

SchResult<RawFields> write_ieee_symbol_record(const IeeeSymbolRecord& r) {
  const GraphicalCommon& g = r.graphical;
  auto out = write_graphical_fields(g, 3);
  if (!out) return out;
  // This kind keeps its mirroring under Mirror, which the field table writes, so the shared key is
  // taken out.
  out->remove("IsMirrored");
  if (auto ok = described::write_fields<IeeeSymbolRecord>(g.write_context(), *out, r, kIeeeSymbolFields); !ok) {
    return platform::forward_error(ok);
  }
  // Removed for records from a file as well, unlike in the bezier and polyline writers.
  out->remove("AreaColor");
  out->remove("UniqueID");
  out->remove("%UTF8%UniqueID");
  return order_record_fields(g.from_record, std::move(*out), kIeeeSymbolKeys);
}

// Replaces the whole vertex list or nothing: the points are converted and checked in a separate
// list, and the shape is touched only after the last one passes. An empty list of points is
// accepted and clears the vertices.
SchResult<void> set_vertices_from_mils(VertexShapeCommon& shape, const std::vector<std::pair<double, double>>& points) {
  // Exactly kMaxCanonicalVertexTotal points still pass. The test comes before the reservation, so
  // an oversized request allocates nothing.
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
  // Without this flag the writer would keep the old vertex keys of a record read from a file. It
  // is set even if the new points equal the old ones.
  shape.vertices_changed = true;
  return {};
}

}  // namespace norvex::sch
