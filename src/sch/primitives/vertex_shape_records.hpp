#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "sch/kind_fields/graphical_common.hpp"
#include "sch/kind_fields/vertex_list.hpp"

namespace norvex::sch {

// The part shared by the kinds whose geometry is a vertex list.
struct VertexShapeCommon {
  GraphicalCommon graphical;  // no Location for these kinds
  VertexList vertices;
  std::size_t vertex_count_as_read = 0;
  bool stored_vertices_invalid = false;  // a stored vertex part is out of range or unparsable
  bool vertices_changed = false;         // the list was replaced after reading
};

struct BezierRecord : StrokeWidth {  // RECORD 5
  VertexShapeCommon shape;
};

struct PolygonRecord : StrokeWidth, SolidFill, TransparentFill {  // RECORD 7
  VertexShapeCommon shape;
};

struct PolylineRecord : StrokeWidth {  // RECORD 6
  VertexShapeCommon shape;
  std::int64_t line_style = 0;
  bool line_style_present = false;
  std::int64_t line_shape_size = 0;
  bool line_shape_size_present = false;
  std::int64_t start_line_shape = 0;
  bool start_line_shape_present = false;
  std::int64_t end_line_shape = 0;
  bool end_line_shape_present = false;
  std::int64_t line_style_ext = 0;
  bool line_style_ext_present = false;
};

// A scaled and rotated IEEE logic symbol drawn at a location (RECORD 3).
struct IeeeSymbolRecord : StrokeWidth {
  GraphicalCommon graphical;
  std::int64_t symbol = 0;
  bool symbol_present = false;
  std::int64_t orientation = 0;
  bool orientation_present = false;
  SchCoord scale_factor;
  bool scale_factor_present = false;
  bool mirror = false;
  bool mirror_present = false;
};

SchResult<VertexShapeCommon> parse_vertex_shape_fields(RawFields working);
SchResult<RawFields> write_vertex_shape_fields(const VertexShapeCommon& shape, std::uint8_t record_number,
                                               bool drop_zero_wholes);

SchResult<BezierRecord> parse_bezier_record(RawFields fields);
SchResult<PolygonRecord> parse_polygon_record(RawFields fields);
SchResult<PolylineRecord> parse_polyline_record(RawFields fields);
SchResult<IeeeSymbolRecord> parse_ieee_symbol_record(RawFields fields);

SchResult<RawFields> write_bezier_record(const BezierRecord& record);
SchResult<RawFields> write_polygon_record(const PolygonRecord& record);
SchResult<RawFields> write_polyline_record(const PolylineRecord& record);
SchResult<RawFields> write_ieee_symbol_record(const IeeeSymbolRecord& record);

// Places points given in mils into a vertex-kind record; on failure the record is unchanged.
SchResult<void> set_vertices_from_mils(VertexShapeCommon& shape, const std::vector<std::pair<double, double>>& points);

}  // namespace norvex::sch
