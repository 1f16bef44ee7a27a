/*
 * Declares one record type per shape kind, with a parser and a writer for each. A record holds the
 * shared GraphicalCommon part, its own geometry, and flags that remember whether a key was
 * present, so a missing key can be told from a stored default. Parsers take their fields by value,
 * so a caller can move them in, and both directions report failure through SchResult.
 */
#pragma once

#include <cstdint>

#include "sch/kind_fields/coordinates.hpp"
#include "sch/kind_fields/graphical_common.hpp"
#include "sch/fields/tracked_field.hpp"

namespace norvex::sch {

// Plain shapes drawn on a sheet or in a library symbol.

struct LineRecord : CornerPoint, StrokeWidth {  // RECORD 13
  GraphicalCommon graphical;
  std::int64_t line_style = 0;
  bool line_style_present = false;
  // The LineStyleExt number as read. The writer works from line_style, so changing this member
  // alone does not alter the output.
  std::int64_t line_style_ext = 0;
  bool line_style_ext_present = false;
};

// Holds its width, style and flags directly instead of using the shared bases, which lets the two
// numbers be single bytes.
struct RectangleRecord {  // RECORD 14
  GraphicalCommon graphical;
  SchPoint corner;
  // The reader keeps both within 0 to 3.
  std::int8_t line_width = 0;
  std::int8_t line_style = 0;
  bool corner_x_present = false;
  bool corner_y_present = false;
  bool is_solid = false;
  bool is_solid_present = false;
  bool transparent = false;
};
// Allows 40 bytes beyond the common part for the corner, two byte values and five flags. A larger
// member added to the record stops the build here.
static_assert(sizeof(RectangleRecord) <= sizeof(GraphicalCommon) + 40);

struct RoundRectangleRecord : CornerPoint, StrokeWidth, SolidFill {  // RECORD 10
  GraphicalCommon graphical;
  SchCoord corner_x_radius;
  bool corner_x_radius_present = false;
  SchCoord corner_y_radius;
  bool corner_y_radius_present = false;
};

struct EllipseRecord : StrokeWidth, SolidFill, TransparentFill {  // RECORD 8
  GraphicalCommon graphical;
  SchCoord radius;
  bool radius_present = false;
  SchCoord secondary_radius;
  bool secondary_radius_present = false;
};

// An Arc (RECORD 12); an EllipticalArc (RECORD 11) also uses the secondary radius.
struct ArcRecord : StrokeWidth {
  GraphicalCommon graphical;
  SchCoord radius;
  bool radius_present = false;
  TrackedDecimal start_angle;
  TrackedDecimal end_angle;
  // Stays at its default in a plain arc, whose reader and writer both ignore it.
  SchCoord secondary_radius;
  bool secondary_radius_present = false;
};

// The elliptical arc keeps the arc's fields; its own type tells the two kinds apart.
struct EllipticalArcRecord : ArcRecord {};

struct PieChartRecord : StrokeWidth, SolidFill {  // RECORD 9
  GraphicalCommon graphical;
  SchCoord radius;
  bool radius_present = false;
  TrackedDecimal start_angle;
  TrackedDecimal end_angle;
};

SchResult<LineRecord> parse_line_shape_record(RawFields fields);
SchResult<RectangleRecord> parse_rectangle_record(RawFields fields);
SchResult<RoundRectangleRecord> parse_round_rectangle_record(RawFields fields);
SchResult<EllipseRecord> parse_ellipse_record(RawFields fields);
SchResult<ArcRecord> parse_arc_record(RawFields fields);
SchResult<EllipticalArcRecord> parse_elliptical_arc_record(RawFields fields);
SchResult<PieChartRecord> parse_pie_chart_record(RawFields fields);

SchResult<RawFields> write_line_shape_record(const LineRecord& record);
SchResult<RawFields> write_rectangle_record(const RectangleRecord& record);
SchResult<RawFields> write_round_rectangle_record(const RoundRectangleRecord& record);
SchResult<RawFields> write_ellipse_record(const EllipseRecord& record);
// The caller supplies the number because elliptical arcs are written through this function too: 12
// for an arc, 11 for the shared part of an elliptical one.
SchResult<RawFields> write_arc_record(const ArcRecord& record, std::uint8_t record_number);
SchResult<RawFields> write_elliptical_arc_record(const EllipticalArcRecord& record);
SchResult<RawFields> write_pie_chart_record(const PieChartRecord& record);

}  // namespace norvex::sch
