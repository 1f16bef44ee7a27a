/*
 * Converts seven drawn shapes between raw key/value fields and typed records. A parser passes its
 * fields through read_shape, which reads the common graphical part and then the kind's field
 * table, and afterwards adds the style, corner or colour steps that kind needs. Most writers start
 * with write_shape, which uses the same table in the other direction, then drop keys the kind does
 * not carry and finish with order_record_fields. Because one table serves both directions, a field
 * added to it is both read and written. The from_record flag separates shapes read from storage
 * from new ones, and several writers treat the two differently.
 */
#include "sch/primitives/shape_records.hpp"

#include "sch/fields/raw_fields.hpp"
#include "sch/primitives/described_fields.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include "platform/forward_error.hpp"


namespace norvex::sch {

namespace {


// These key lists carry names only and are handed to order_record_fields as a writer's last step.
// Adding a key here writes nothing by itself: the value has to come from the common part, a field
// table or a step in the writer.
constexpr std::array<std::string_view, 13> kLineKeys = {
    "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Corner.X", "Corner.X_Frac", "Corner.Y",
    "Corner.Y_Frac", "LineWidth", "LineStyle", "Color", "LineStyleExt", "UniqueID"};
constexpr std::array<std::string_view, 15> kRectangleKeys = {
    "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Corner.X", "Corner.X_Frac",
    "Corner.Y",   "Corner.Y_Frac",   "LineStyleExt", "LineWidth",     "Color",    "AreaColor",
    "IsSolid",    "Transparent",     "UniqueID"};
constexpr std::array<std::string_view, 17> kRoundRectangleKeys = {
    "Location.X",    "Location.X_Frac",    "Location.Y",    "Location.Y_Frac",    "Corner.X",  "Corner.X_Frac",
    "Corner.Y",      "Corner.Y_Frac",      "CornerXRadius", "CornerXRadius_Frac", "CornerYRadius",
    "CornerYRadius_Frac", "LineWidth",     "Color",         "AreaColor",          "IsSolid",   "UniqueID"};
constexpr std::array<std::string_view, 14> kEllipseKeys = {
    "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Radius",  "Radius_Frac", "SecondaryRadius",
    "SecondaryRadius_Frac", "LineWidth", "Color", "AreaColor", "IsSolid", "Transparent", "UniqueID"};
constexpr std::array<std::string_view, 11> kArcKeys = {"Location.X", "Location.X_Frac", "Location.Y",
                                                       "Location.Y_Frac", "Radius", "Radius_Frac", "LineWidth",
                                                       "StartAngle", "EndAngle", "Color", "UniqueID"};
constexpr std::array<std::string_view, 13> kEllipticalArcKeys = {
    "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac", "Radius", "Radius_Frac", "SecondaryRadius",
    "SecondaryRadius_Frac", "LineWidth", "StartAngle", "EndAngle", "Color", "UniqueID"};
constexpr std::array<std::string_view, 12> kPieChartKeys = {"Location.X", "Location.X_Frac", "Location.Y",
                                                            "Location.Y_Frac", "Radius", "Radius_Frac", "LineWidth",
                                                            "StartAngle", "EndAngle", "Color", "AreaColor", "IsSolid"};

using described::Presence;

// The line style is left out of this table because it takes more than one key to read and is range
// checked; the line's parser and writer handle it after the table has run.
constexpr auto kLineFields = std::to_array<described::Field<LineRecord>>({
    described::Of<LineRecord>::point("Corner", &LineRecord::corner, &LineRecord::corner_x_present,
                                     &LineRecord::corner_y_present),
    described::Of<LineRecord>::line_width(&LineRecord::line_width, &LineRecord::line_width_present),
});
// The rectangle's corner, line width and style have rules of their own (beside its writer).
constexpr auto kRectangleFields = std::to_array<described::Field<RectangleRecord>>({
    described::Of<RectangleRecord>::flag("IsSolid", "ISSOLID", &RectangleRecord::is_solid,
                                         &RectangleRecord::is_solid_present),
    described::Of<RectangleRecord>::flag("Transparent", "TRANSPARENT", &RectangleRecord::transparent),
});
using RoundRectangle = described::Of<RoundRectangleRecord>;
// Both corner radii are a whole key plus a _Frac key and use kEitherKey for their presence flag.
// The arc tables use kWholeKey instead, so rows cannot be copied between tables without looking at
// that argument.
constexpr auto kRoundRectangleFields = std::to_array<described::Field<RoundRectangleRecord>>({
    RoundRectangle::point("Corner", &RoundRectangleRecord::corner, &RoundRectangleRecord::corner_x_present,
                          &RoundRectangleRecord::corner_y_present),
    RoundRectangle::coord("CornerXRadius", "CornerXRadius_Frac", &RoundRectangleRecord::corner_x_radius,
                          &RoundRectangleRecord::corner_x_radius_present, Presence::kEitherKey),
    RoundRectangle::coord("CornerYRadius", "CornerYRadius_Frac", &RoundRectangleRecord::corner_y_radius,
                          &RoundRectangleRecord::corner_y_radius_present, Presence::kEitherKey),
    RoundRectangle::line_width(&RoundRectangleRecord::line_width, &RoundRectangleRecord::line_width_present),
    RoundRectangle::flag("IsSolid", "ISSOLID", &RoundRectangleRecord::is_solid,
                         &RoundRectangleRecord::is_solid_present),
});
using Ellipse = described::Of<EllipseRecord>;
// Unlike the rectangle's, the Transparent flag here has a presence member of its own, so the
// record can tell a missing key from one stored as false.
constexpr auto kEllipseFields = std::to_array<described::Field<EllipseRecord>>({
    Ellipse::coord("Radius", "Radius_Frac", &EllipseRecord::radius, &EllipseRecord::radius_present,
                   Presence::kEitherKey),
    Ellipse::coord("SecondaryRadius", "SecondaryRadius_Frac", &EllipseRecord::secondary_radius,
                   &EllipseRecord::secondary_radius_present, Presence::kEitherKey),
    Ellipse::line_width(&EllipseRecord::line_width, &EllipseRecord::line_width_present),
    Ellipse::flag("IsSolid", "ISSOLID", &EllipseRecord::is_solid, &EllipseRecord::is_solid_present),
    Ellipse::flag("Transparent", "TRANSPARENT", &EllipseRecord::transparent, &EllipseRecord::transparent_present),
});
using Arc = described::Of<ArcRecord>;
// Used for plain and elliptical arcs alike. An elliptical arc runs a second table after this one,
// so a field added here reaches both kinds.
constexpr auto kArcFields = std::to_array<described::Field<ArcRecord>>({
    Arc::coord("Radius", "Radius_Frac", &ArcRecord::radius, &ArcRecord::radius_present, Presence::kWholeKey),
    Arc::decimal("StartAngle", &ArcRecord::start_angle),
    Arc::decimal("EndAngle", &ArcRecord::end_angle),
    Arc::line_width(&ArcRecord::line_width, &ArcRecord::line_width_present),
});
// What the elliptical arc stores beyond the arc's fields.
constexpr auto kEllipticalArcFields = std::to_array<described::Field<ArcRecord>>({
    Arc::coord("SecondaryRadius", "SecondaryRadius_Frac", &ArcRecord::secondary_radius,
               &ArcRecord::secondary_radius_present, Presence::kWholeKey),
});
using PieChart = described::Of<PieChartRecord>;
// Pie charts have no Transparent row, and their radius takes kEitherKey where the arc's takes
// kWholeKey.
constexpr auto kPieChartFields = std::to_array<described::Field<PieChartRecord>>({
    PieChart::coord("Radius", "Radius_Frac", &PieChartRecord::radius, &PieChartRecord::radius_present,
                    Presence::kEitherKey),
    PieChart::decimal("StartAngle", &PieChartRecord::start_angle),
    PieChart::decimal("EndAngle", &PieChartRecord::end_angle),
    PieChart::line_width(&PieChartRecord::line_width, &PieChartRecord::line_width_present),
    PieChart::flag("IsSolid", "ISSOLID", &PieChartRecord::is_solid, &PieChartRecord::is_solid_present),
});

// The frame every shape reader shares: the trimmed working copy read into the common part
// (which keeps it), the identifier adopted or dropped, then the kind's described fields.
template <class R, std::size_t N>
SchResult<R> read_shape(RawFields fields, bool adopt_id, const std::array<described::Field<R>, N>& table) {
  // The caller's fields are moved away here, so everything read later has to come from the copy
  // that the common part holds.
  auto r = read_graphical_kind<R>(trim_field_values(std::move(fields)), false);
  if (!r) return r;
  GraphicalCommon& g = r->graphical;
  // Only the pie chart passes false. Its identifier is cleared on reading, which matches its
  // writer, where the identifier keys are removed.
  if (adopt_id) {
    adopt_unique_id(g);
  } else {
    g.common.unique_id.reset();
  }
  // The table is read last because it draws on the stored fields of the common part. A field that
  // fails discards the whole record, so callers never see a half-filled shape.
  if (auto read = described::read_fields<R>(g.stored_fields(), *r, table); !read) return platform::forward_error(read);
  return r;
}

// The common part's fields, then the kind's described ones.
template <class R, std::size_t N>
SchResult<RawFields> write_shape(const R& r, std::uint8_t record_number, const std::array<described::Field<R>, N>& table) {
  // The common part goes first because it creates the field set that the table then adds to. The
  // record number is passed on as given, without a check that it suits R.
  auto out = write_graphical_fields(r.graphical, record_number);
  if (!out) return out;
  if (auto ok = described::write_fields<R>(r.graphical.write_context(), *out, r, table); !ok) {
    return platform::forward_error(ok);
  }
  return out;
}

}  // namespace

SchResult<LineRecord> parse_line_shape_record(RawFields fields) {
  auto r = read_shape(std::move(fields), true, kLineFields);
  if (!r) return r;
  const RawFields& working = r->graphical.stored_fields();
  // Two keys can describe the style, so the raw LineStyleExt number and the presence of each key
  // are kept apart from line_style, which read_stored_line_style works out from the whole field
  // set.
  r->line_style_ext = read_integer_or_zero(working, "LineStyleExt");
  r->line_style_present = working.contains("LineStyle");
  r->line_style_ext_present = working.contains("LineStyleExt");
  r->line_style = read_stored_line_style(working);
  if (auto ok = check_line_style(r->line_style); !ok) return platform::forward_error(ok);
  // Lines and arcs take the outline variant of the colour defaults; the shapes with a fill call
  // fill_absent_colors instead.
  fill_outline_colors(r->graphical);
  return r;
}

SchResult<RawFields> write_line_shape_record(const LineRecord& r) {
  const GraphicalCommon& g = r.graphical;
  auto out = write_shape(r, 13, kLineFields);
  if (!out) return out;
  // Runs on the output of write_shape, since the style is not part of kLineFields and would
  // otherwise not be written from the record.
  if (auto ok = write_line_style(g.write_context(), *out, r.line_style, false); !ok) return platform::forward_error(ok);
  // A new line has no area to fill, so the key is dropped. For a line that was read, whatever the
  // common part wrote is left alone.
  if (!g.from_record) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), kLineKeys);
}

SchResult<RectangleRecord> parse_rectangle_record(RawFields fields) {
  auto r = read_shape(std::move(fields), true, kRectangleFields);
  if (!r) return r;
  const RawFields& working = r->graphical.stored_fields();
  // Overwrites the default corner left by read_shape, whose rectangle table has no Corner row, and
  // sets one presence flag per axis.
  r->corner = read_point_field(working, "Corner", r->corner_x_present, r->corner_y_present);
  // The rectangle keeps its line width and style in a byte each.
  auto width = parse_line_width(working);
  // The width must pass parse_line_width before it is narrowed to a byte on the next line.
  if (!width) return platform::forward_error(width);
  r->line_width = static_cast<std::int8_t>(width->width);
  // Only LineStyleExt is consulted here, unlike the line, which also looks at LineStyle. A missing
  // key gives style 0.
  const std::int64_t style = read_integer_or_zero(working, "LineStyleExt");
  // The check works on the 64-bit value, before the cast. Cast first, a stored 256 would become 0
  // in an int8_t and pass as a valid style.
  if (auto ok = check_line_style(style); !ok) return platform::forward_error(ok);
  r->line_style = static_cast<std::int8_t>(style);
  fill_absent_colors(r->graphical);
  return r;
}

SchResult<RawFields> write_rectangle_record(const RectangleRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  // Does not go through write_shape, because Location may have to be written again after the
  // corners are sorted and the table is applied only at the end.
  auto out = write_graphical_fields(g, 14);
  if (!out) return out;
  // Sorting works on local copies, so the caller's record keeps its corners as they were.
  SchPoint location = g.location;
  SchPoint corner = r.corner;
  if (!g.from_record) {
    // A new rectangle is written with Location at the smaller and Corner at the larger
    // whole part on each axis.
    if (location.x.whole > corner.x.whole) std::swap(location.x, corner.x);
    // The axes are sorted independently and whole coordinates are exchanged, not just their whole
    // parts. Location (30, 10) with Corner (20, 40) is written as Location (20, 10) and Corner
    // (30, 40). Equal whole parts are left in place, even if their fractions are in descending
    // order.
    if (location.y.whole > corner.y.whole) std::swap(location.y, corner.y);
  }
  if (auto ok = write_point_field(ctx, *out, "Location", location); !ok) return platform::forward_error(ok);
  if (auto ok = write_point_field(ctx, *out, "Corner", corner); !ok) return platform::forward_error(ok);
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  if (!g.from_record) {
    // A new record has not been through the parser, so its style is checked here before anything
    // is written from it.
    if (auto ok = check_line_style(r.line_style); !ok) return platform::forward_error(ok);
    out->remove("LineStyle");
    out->remove("LineStyleExt");
    // Style 0 is expressed by leaving the key out, which parse_rectangle_record reads back as 0.
    // Both keys are cleared first so that no style from the common part remains.
    if (r.line_style != 0) {
      set_integer_field(false, g.upper_case_keys, *out, "LineStyleExt", "LINESTYLEEXT", r.line_style, true);
    }
  }
  if (auto ok = described::write_fields<RectangleRecord>(ctx, *out, r, kRectangleFields); !ok) {
    return platform::forward_error(ok);
  }
  return order_record_fields(g.from_record, std::move(*out), kRectangleKeys);
}

SchResult<RoundRectangleRecord> parse_round_rectangle_record(RawFields fields) {
  auto r = read_shape(std::move(fields), true, kRoundRectangleFields);
  // Colours are filled in only after a successful read; on failure the error in r is returned
  // untouched.
  if (r) fill_absent_colors(r->graphical);
  return r;
}

SchResult<RawFields> write_round_rectangle_record(const RoundRectangleRecord& r) {
  auto out = write_shape(r, 10, kRoundRectangleFields);
  if (!out) return out;
  // Removed for read and new records alike, so a stored style or Transparent key does not come out
  // of this writer again.
  for (std::string_view key : {"LineStyle", "LineStyleExt", "Transparent"}) out->remove(key);
  return order_record_fields(r.graphical.from_record, std::move(*out), kRoundRectangleKeys);
}

SchResult<EllipseRecord> parse_ellipse_record(RawFields fields) {
  auto r = read_shape(std::move(fields), true, kEllipseFields);
  if (r) fill_absent_colors(r->graphical);
  return r;
}

SchResult<RawFields> write_ellipse_record(const EllipseRecord& r) {
  const GraphicalCommon& g = r.graphical;
  auto out = write_shape(r, 8, kEllipseFields);
  if (!out) return out;
  out->remove("LineStyle");
  out->remove("LineStyleExt");
  // Owner index 0 is written as no key at all, even when the record was read with an explicit
  // OwnerIndex.
  if (g.common.owner_index == 0) out->remove("OwnerIndex");
  return order_record_fields(g.from_record, std::move(*out), kEllipseKeys);
}

namespace {

SchResult<ArcRecord> parse_arc_fields(RawFields fields, bool elliptical) {
  auto r = read_shape(std::move(fields), true, kArcFields);
  if (!r) return r;
  if (elliptical) {
    const RawFields& working = r->graphical.stored_fields();
    // The key case is detected again for this kind, with the second argument true, and replaces
    // the value left by the common read. It has to be settled here because later writes take it
    // from the common part.
    r->graphical.upper_case_keys = detect_upper_case_keys(working, true);
    if (auto read = described::read_fields<ArcRecord>(working, *r, kEllipticalArcFields); !read) {
      return platform::forward_error(read);
    }
  }
  fill_outline_colors(r->graphical);
  return r;
}

}  // namespace

SchResult<ArcRecord> parse_arc_record(RawFields fields) { return parse_arc_fields(std::move(fields), false); }

SchResult<EllipticalArcRecord> parse_elliptical_arc_record(RawFields fields) {
  auto arc = parse_arc_fields(std::move(fields), true);
  if (!arc) return platform::forward_error(arc);
  // EllipticalArcRecord adds no members, so moving the arc into its base carries the complete
  // state over.
  return EllipticalArcRecord{std::move(*arc)};
}

// The number is written as given and also selects the key list: 11 takes the elliptical list,
// every other value the plain arc list. The secondary radius is not written here, even for 11.
SchResult<RawFields> write_arc_record(const ArcRecord& r, std::uint8_t record_number) {
  const GraphicalCommon& g = r.graphical;
  auto out = write_shape(r, record_number, kArcFields);
  if (!out) return out;
  for (std::string_view key : {"IsSolid", "Transparent", "LineStyle", "LineStyleExt"}) out->remove(key);
  if (!g.from_record) out->remove("AreaColor");
  if (record_number == 11) return order_record_fields(g.from_record, std::move(*out), kEllipticalArcKeys);
  return order_record_fields(g.from_record, std::move(*out), kArcKeys);
}

SchResult<RawFields> write_elliptical_arc_record(const EllipticalArcRecord& r) {
  auto out = write_arc_record(r, 11);
  if (!out) return out;
  const GraphicalCommon& g = r.graphical;
  // Works with the ArcRecord table because the elliptical record derives from it and binds to the
  // base reference.
  if (auto ok = described::write_fields<ArcRecord>(g.write_context(), *out, r, kEllipticalArcFields); !ok) {
    return platform::forward_error(ok);
  }
  // The fields are ordered a second time because the secondary radius was added after
  // write_arc_record had already done its ordering.
  return order_record_fields(g.from_record, std::move(*out), kEllipticalArcKeys);
}

SchResult<PieChartRecord> parse_pie_chart_record(RawFields fields) {
  auto r = read_shape(std::move(fields), false, kPieChartFields);
  if (r) fill_absent_colors(r->graphical);
  return r;
}

SchResult<RawFields> write_pie_chart_record(const PieChartRecord& r) {
  auto out = write_shape(r, 9, kPieChartFields);
  if (!out) return out;
  // The identifier can sit under a plain key or under one with the %UTF8% prefix, so both are
  // removed; dropping only the first could leave an identifier in the output.
  out->remove("UniqueID");
  out->remove("%UTF8%UniqueID");
  return order_record_fields(r.graphical.from_record, std::move(*out), kPieChartKeys);
}

}  // namespace norvex::sch
