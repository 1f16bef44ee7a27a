#include "sch/primitives/shape_records.hpp"

#include "sch/fields/raw_fields.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include "platform/forward_error.hpp"


namespace norvex::sch {

namespace {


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

// The frame every shape parser shares: trimmed working copy, common part, identifier. The
// working copy ends up kept in the common part, where the kind's reader finds it.
SchResult<GraphicalCommon> parse_shape_common(RawFields fields, bool adopt_id) {
  auto graphical = parse_graphical_fields(trim_field_values(std::move(fields)), false);
  if (!graphical) return graphical;
  if (adopt_id) {
    adopt_unique_id(*graphical);
  } else {
    graphical->common.unique_id.reset();
  }
  return graphical;
}

SchResult<std::int64_t> read_line_width(const RawFields& fields, bool& present) {
  auto width = parse_line_width(fields);
  if (!width) return platform::forward_error(width);
  present = width->present;
  return width->width;
}

SchCoord read_coord(const RawFields& fields, std::string_view key, std::string_view component, bool* whole_present,
                    bool* either_present = nullptr) {
  const CoordRead read = read_coord_field(fields, key, component);
  if (whole_present) *whole_present = read.present;
  if (either_present) {
    *either_present = read.present || fields.contains(coord_field_keys(key, component).fraction);
  }
  return SchCoord{read.whole, read.fraction};
}

}  // namespace

SchResult<LineRecord> parse_line_shape_record(RawFields fields) {
  auto graphical = parse_shape_common(std::move(fields), true);
  if (!graphical) return platform::forward_error(graphical);
  LineRecord r;
  r.graphical = std::move(*graphical);
  const RawFields& working = r.graphical.stored_fields();
  r.corner = read_point_field(working, "Corner", r.corner_x_present, r.corner_y_present);
  auto width = read_line_width(working, r.line_width_present);
  if (!width) return platform::forward_error(width);
  r.line_width = *width;
  const std::int64_t style = read_integer_or_zero(working, "LineStyle");
  r.line_style_ext = read_integer_or_zero(working, "LineStyleExt");
  r.line_style_present = working.contains("LineStyle");
  r.line_style_ext_present = working.contains("LineStyleExt");
  r.line_style = std::max(style, r.line_style_ext);
  if (r.line_style < 0 || r.line_style > 3) {
    return std::unexpected(invalid_geometry_value("LineStyle", "line style must be 0..=3"));
  }
  fill_absent_color(r.graphical.color);
  set_fixed_color(r.graphical.area_color, kSilverAreaColor);
  return r;
}

SchResult<RawFields> write_line_shape_record(const LineRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 13);
  if (!out) return out;
  if (auto ok = write_point_field(ctx, *out, "Corner", r.corner); !ok) return platform::forward_error(ok);
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  if (auto ok = write_line_style(ctx, *out, r.line_style, false); !ok) return platform::forward_error(ok);
  if (!g.from_record) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), kLineKeys);
}

SchResult<RectangleRecord> parse_rectangle_record(RawFields fields) {
  auto graphical = parse_shape_common(std::move(fields), true);
  if (!graphical) return platform::forward_error(graphical);
  RectangleRecord r;
  r.graphical = std::move(*graphical);
  const RawFields& working = r.graphical.stored_fields();
  r.corner = read_point_field(working, "Corner", r.corner_x_present, r.corner_y_present);
  bool width_present = false;
  auto width = read_line_width(working, width_present);
  if (!width) return platform::forward_error(width);
  r.line_width = static_cast<std::int8_t>(*width);
  const std::int64_t line_style = read_integer_or_zero(working, "LineStyleExt");
  if (line_style < 0 || line_style > 3) {
    return std::unexpected(invalid_geometry_value("LineStyle", "line style must be 0..=3"));
  }
  r.line_style = static_cast<std::int8_t>(line_style);
  r.is_solid = stored_bool(working, "IsSolid");
  r.is_solid_present = working.contains("IsSolid");
  r.transparent = stored_bool(working, "Transparent");
  fill_absent_colors(r.graphical);
  return r;
}

SchResult<RawFields> write_rectangle_record(const RectangleRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 14);
  if (!out) return out;
  SchPoint location = g.location;
  SchPoint corner = r.corner;
  if (!g.from_record) {
    // A new rectangle is written with Location at the smaller and Corner at the larger
    // whole part on each axis.
    if (location.x.whole > corner.x.whole) std::swap(location.x, corner.x);
    if (location.y.whole > corner.y.whole) std::swap(location.y, corner.y);
  }
  if (auto ok = write_point_field(ctx, *out, "Location", location); !ok) return platform::forward_error(ok);
  if (auto ok = write_point_field(ctx, *out, "Corner", corner); !ok) return platform::forward_error(ok);
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  if (!g.from_record) {
    if (r.line_style < 0 || r.line_style > 3) {
      return std::unexpected(invalid_geometry_value("LineStyle", "line style must be 0..=3"));
    }
    out->remove("LineStyle");
    out->remove("LineStyleExt");
    if (r.line_style != 0) {
      set_integer_field(false, g.upper_case_keys, *out, "LineStyleExt", "LINESTYLEEXT", r.line_style, true);
    }
  }
  write_changed_bool_field(ctx, *out, "IsSolid", "ISSOLID", r.is_solid);
  write_changed_bool_field(ctx, *out, "Transparent", "TRANSPARENT", r.transparent);
  return order_record_fields(g.from_record, std::move(*out), kRectangleKeys);
}

SchResult<RoundRectangleRecord> parse_round_rectangle_record(RawFields fields) {
  auto graphical = parse_shape_common(std::move(fields), true);
  if (!graphical) return platform::forward_error(graphical);
  RoundRectangleRecord r;
  r.graphical = std::move(*graphical);
  const RawFields& working = r.graphical.stored_fields();
  r.corner = read_point_field(working, "Corner", r.corner_x_present, r.corner_y_present);
  r.corner_x_radius = read_coord(working, "CornerXRadius", "", nullptr, &r.corner_x_radius_present);
  r.corner_y_radius = read_coord(working, "CornerYRadius", "", nullptr, &r.corner_y_radius_present);
  auto width = read_line_width(working, r.line_width_present);
  if (!width) return platform::forward_error(width);
  r.line_width = *width;
  r.is_solid = stored_bool(working, "IsSolid");
  r.is_solid_present = working.contains("IsSolid");
  fill_absent_colors(r.graphical);
  return r;
}

SchResult<RawFields> write_round_rectangle_record(const RoundRectangleRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 10);
  if (!out) return out;
  if (auto ok = write_point_field(ctx, *out, "Corner", r.corner); !ok) return platform::forward_error(ok);
  for (const auto& [key, coord] : {std::pair{"CornerXRadius", r.corner_x_radius}, std::pair{"CornerYRadius", r.corner_y_radius}}) {
    if (auto ok = write_coord_field(ctx, *out, key, "", coord.whole, coord.fraction); !ok) {
      return platform::forward_error(ok);
    }
  }
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  out->remove("LineStyle");
  out->remove("LineStyleExt");
  out->remove("Transparent");
  write_changed_bool_field(ctx, *out, "IsSolid", "ISSOLID", r.is_solid);
  return order_record_fields(g.from_record, std::move(*out), kRoundRectangleKeys);
}

SchResult<EllipseRecord> parse_ellipse_record(RawFields fields) {
  auto graphical = parse_shape_common(std::move(fields), true);
  if (!graphical) return platform::forward_error(graphical);
  EllipseRecord r;
  r.graphical = std::move(*graphical);
  const RawFields& working = r.graphical.stored_fields();
  r.radius = read_coord(working, "Radius", "", nullptr, &r.radius_present);
  r.secondary_radius = read_coord(working, "SecondaryRadius", "", nullptr, &r.secondary_radius_present);
  auto width = read_line_width(working, r.line_width_present);
  if (!width) return platform::forward_error(width);
  r.line_width = *width;
  r.is_solid = stored_bool(working, "IsSolid");
  r.is_solid_present = working.contains("IsSolid");
  r.transparent = stored_bool(working, "Transparent");
  r.transparent_present = working.contains("Transparent");
  fill_absent_colors(r.graphical);
  return r;
}

SchResult<RawFields> write_ellipse_record(const EllipseRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 8);
  if (!out) return out;
  for (const auto& [key, coord] : {std::pair{"Radius", r.radius}, std::pair{"SecondaryRadius", r.secondary_radius}}) {
    if (auto ok = write_coord_field(ctx, *out, key, "", coord.whole, coord.fraction); !ok) {
      return platform::forward_error(ok);
    }
  }
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  write_changed_bool_field(ctx, *out, "IsSolid", "ISSOLID", r.is_solid);
  write_changed_bool_field(ctx, *out, "Transparent", "TRANSPARENT", r.transparent);
  out->remove("LineStyle");
  out->remove("LineStyleExt");
  if (g.common.owner_index == 0) out->remove("OwnerIndex");
  return order_record_fields(g.from_record, std::move(*out), kEllipseKeys);
}

namespace {

SchResult<ArcRecord> parse_arc_fields(RawFields fields, bool elliptical) {
  auto graphical = parse_shape_common(std::move(fields), true);
  if (!graphical) return platform::forward_error(graphical);
  ArcRecord r;
  r.graphical = std::move(*graphical);
  const RawFields& working = r.graphical.stored_fields();
  r.radius = read_coord(working, "Radius", "", &r.radius_present);
  r.start_angle = read_decimal_field(working, "StartAngle");
  r.end_angle = read_decimal_field(working, "EndAngle");
  auto width = read_line_width(working, r.line_width_present);
  if (!width) return platform::forward_error(width);
  r.line_width = *width;
  if (elliptical) {
    r.graphical.upper_case_keys = detect_upper_case_keys(working, true);
    r.secondary_radius = read_coord(working, "SecondaryRadius", "", &r.secondary_radius_present);
  }
  fill_absent_color(r.graphical.color);
  set_fixed_color(r.graphical.area_color, kSilverAreaColor);
  return r;
}

}  // namespace

SchResult<ArcRecord> parse_arc_record(RawFields fields) { return parse_arc_fields(std::move(fields), false); }

SchResult<EllipticalArcRecord> parse_elliptical_arc_record(RawFields fields) {
  auto arc = parse_arc_fields(std::move(fields), true);
  if (!arc) return platform::forward_error(arc);
  return EllipticalArcRecord{std::move(*arc)};
}

SchResult<RawFields> write_arc_record(const ArcRecord& r, std::uint8_t record_number) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, record_number);
  if (!out) return out;
  if (auto ok = write_coord_field(ctx, *out, "Radius", "", r.radius.whole, r.radius.fraction); !ok) {
    return platform::forward_error(ok);
  }
  write_decimal_field(g.from_record, g.upper_case_keys, *out, "StartAngle", r.start_angle.value, r.start_angle.text_as_read);
  write_decimal_field(g.from_record, g.upper_case_keys, *out, "EndAngle", r.end_angle.value, r.end_angle.text_as_read);
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  for (std::string_view key : {"IsSolid", "Transparent", "LineStyle", "LineStyleExt"}) out->remove(key);
  if (!g.from_record) out->remove("AreaColor");
  if (record_number == 11) return order_record_fields(g.from_record, std::move(*out), kEllipticalArcKeys);
  return order_record_fields(g.from_record, std::move(*out), kArcKeys);
}

SchResult<RawFields> write_elliptical_arc_record(const EllipticalArcRecord& r) {
  auto out = write_arc_record(r, 11);
  if (!out) return out;
  const GraphicalCommon& g = r.graphical;
  if (auto ok = write_coord_field(g.write_context(), *out, "SecondaryRadius", "", r.secondary_radius.whole,
                                  r.secondary_radius.fraction);
      !ok) {
    return platform::forward_error(ok);
  }
  return order_record_fields(g.from_record, std::move(*out), kEllipticalArcKeys);
}

SchResult<PieChartRecord> parse_pie_chart_record(RawFields fields) {
  auto graphical = parse_shape_common(std::move(fields), false);
  if (!graphical) return platform::forward_error(graphical);
  PieChartRecord r;
  r.graphical = std::move(*graphical);
  const RawFields& working = r.graphical.stored_fields();
  r.radius = read_coord(working, "Radius", "", nullptr, &r.radius_present);
  auto width = read_line_width(working, r.line_width_present);
  if (!width) return platform::forward_error(width);
  r.line_width = *width;
  r.start_angle = read_decimal_field(working, "StartAngle");
  r.end_angle = read_decimal_field(working, "EndAngle");
  r.is_solid = stored_bool(working, "IsSolid");
  r.is_solid_present = working.contains("IsSolid");
  fill_absent_colors(r.graphical);
  return r;
}

SchResult<RawFields> write_pie_chart_record(const PieChartRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const WriteContext ctx = g.write_context();
  auto out = write_graphical_fields(g, 9);
  if (!out) return out;
  if (auto ok = write_coord_field(ctx, *out, "Radius", "", r.radius.whole, r.radius.fraction); !ok) {
    return platform::forward_error(ok);
  }
  write_decimal_field(g.from_record, g.upper_case_keys, *out, "StartAngle", r.start_angle.value, r.start_angle.text_as_read);
  write_decimal_field(g.from_record, g.upper_case_keys, *out, "EndAngle", r.end_angle.value, r.end_angle.text_as_read);
  write_changed_integer_field(ctx, *out, "LineWidth", "LINEWIDTH", r.line_width);
  write_changed_bool_field(ctx, *out, "IsSolid", "ISSOLID", r.is_solid);
  out->remove("UniqueID");
  out->remove("%UTF8%UniqueID");
  return order_record_fields(g.from_record, std::move(*out), kPieChartKeys);
}

}  // namespace norvex::sch
