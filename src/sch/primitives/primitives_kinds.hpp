#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sch/anchor_point.hpp"
#include "sch/raw_fields.hpp"
#include "sch/record_common.hpp"
#include "sch/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

class SchRecord;

// The primitive record kinds: shapes, vertex shapes, IEEE symbols, text frames and notes, wiring, markers, the sheet header, ports, labels, parameters and images.
//
// Each typed record holds its RecordCommon, which keeps the record's whole field map, so a
// record whose kind code does not read a field still writes it back unchanged.

// IeeeSymbol (RECORD 3).
struct IeeeSymbolRecord {
  RecordCommon common;
};

// Label (RECORD 4) and Hyperlink (RECORD 226).
struct LabelRecord {
  RecordCommon common;
};

// Bezier (RECORD 5).
struct BezierRecord {
  RecordCommon common;
};

// Polyline (RECORD 6).
struct PolylineRecord {
  RecordCommon common;
};

// Polygon (RECORD 7).
struct PolygonRecord {
  RecordCommon common;
};

// Ellipse (RECORD 8).
struct EllipseRecord {
  RecordCommon common;
};

// PieChart (RECORD 9).
struct PieChartRecord {
  RecordCommon common;
};

// RoundRectangle (RECORD 10).
struct RoundRectangleRecord {
  RecordCommon common;
};

// EllipticalArc (RECORD 11).
struct EllipticalArcRecord {
  RecordCommon common;
};

// Arc (RECORD 12).
struct ArcRecord {
  RecordCommon common;
};

// Line (RECORD 13).
struct LineRecord {
  RecordCommon common;
};

// Rectangle (RECORD 14).
struct RectangleRecord {
  RecordCommon common;
};

// PowerPort and CrossSheetConnector (RECORD 17).
struct PowerPortRecord {
  RecordCommon common;
};

// Port (RECORD 18).
struct PortRecord {
  RecordCommon common;
};

// NoErc (RECORD 22).
struct NoErcRecord {
  RecordCommon common;
};

// NetLabel (RECORD 25).
struct NetLabelRecord {
  RecordCommon common;
};

// Bus (RECORD 26) and Wire (RECORD 27).
struct WireData {
  RecordCommon common;
};

// TextFrame (RECORD 28).
struct TextFrameRecord {
  RecordCommon common;
};

// Junction (RECORD 29).
struct JunctionRecord {
  RecordCommon common;
};

// Image (RECORD 30).
struct ImageRecord {
  RecordCommon common;
};

// Sheet, the sheet header (RECORD 31).
struct SheetRecord {
  RecordCommon common;
};

// Designator (RECORD 34) and Parameter (RECORD 41).
struct ParameterRecord {
  RecordCommon common;
};

// BusEntry (RECORD 37).
struct BusEntryRecord {
  RecordCommon common;
};

// ParameterSet (RECORD 43).
struct ParameterSetRecord {
  RecordCommon common;
};

// Note (RECORD 209).
struct NoteRecord {
  RecordCommon common;
};

// CompileMask (RECORD 211).
struct CompileMaskRecord {
  RecordCommon common;
};

// Blanket (RECORD 225).
struct BlanketRecord {
  RecordCommon common;
};

// Access to each kind's common part, whatever the kind nests it in.

inline RecordCommon& record_common_of(IeeeSymbolRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const IeeeSymbolRecord& r) { return r.common; }
inline RecordCommon& record_common_of(LabelRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const LabelRecord& r) { return r.common; }
inline RecordCommon& record_common_of(BezierRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const BezierRecord& r) { return r.common; }
inline RecordCommon& record_common_of(PolylineRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const PolylineRecord& r) { return r.common; }
inline RecordCommon& record_common_of(PolygonRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const PolygonRecord& r) { return r.common; }
inline RecordCommon& record_common_of(EllipseRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const EllipseRecord& r) { return r.common; }
inline RecordCommon& record_common_of(PieChartRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const PieChartRecord& r) { return r.common; }
inline RecordCommon& record_common_of(RoundRectangleRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const RoundRectangleRecord& r) { return r.common; }
inline RecordCommon& record_common_of(EllipticalArcRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const EllipticalArcRecord& r) { return r.common; }
inline RecordCommon& record_common_of(ArcRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const ArcRecord& r) { return r.common; }
inline RecordCommon& record_common_of(LineRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const LineRecord& r) { return r.common; }
inline RecordCommon& record_common_of(RectangleRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const RectangleRecord& r) { return r.common; }
inline RecordCommon& record_common_of(PowerPortRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const PowerPortRecord& r) { return r.common; }
inline RecordCommon& record_common_of(PortRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const PortRecord& r) { return r.common; }
inline RecordCommon& record_common_of(NoErcRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const NoErcRecord& r) { return r.common; }
inline RecordCommon& record_common_of(NetLabelRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const NetLabelRecord& r) { return r.common; }
inline RecordCommon& record_common_of(WireData& r) { return r.common; }
inline const RecordCommon& record_common_of(const WireData& r) { return r.common; }
inline RecordCommon& record_common_of(TextFrameRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const TextFrameRecord& r) { return r.common; }
inline RecordCommon& record_common_of(JunctionRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const JunctionRecord& r) { return r.common; }
inline RecordCommon& record_common_of(ImageRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const ImageRecord& r) { return r.common; }
inline RecordCommon& record_common_of(SheetRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const SheetRecord& r) { return r.common; }
inline RecordCommon& record_common_of(ParameterRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const ParameterRecord& r) { return r.common; }
inline RecordCommon& record_common_of(BusEntryRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const BusEntryRecord& r) { return r.common; }
inline RecordCommon& record_common_of(ParameterSetRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const ParameterSetRecord& r) { return r.common; }
inline RecordCommon& record_common_of(NoteRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const NoteRecord& r) { return r.common; }
inline RecordCommon& record_common_of(CompileMaskRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const CompileMaskRecord& r) { return r.common; }
inline RecordCommon& record_common_of(BlanketRecord& r) { return r.common; }
inline const RecordCommon& record_common_of(const BlanketRecord& r) { return r.common; }

// Parsers: each takes its own copy of the record's field map and keeps it in the record.
SchResult<IeeeSymbolRecord> parse_ieee_symbol_record(RawFields fields);
SchResult<LabelRecord> parse_label_record(RawFields fields);
SchResult<BezierRecord> parse_bezier_record(RawFields fields);
SchResult<PolylineRecord> parse_polyline_record(RawFields fields);
SchResult<PolygonRecord> parse_polygon_record(RawFields fields);
SchResult<EllipseRecord> parse_ellipse_record(RawFields fields);
SchResult<PieChartRecord> parse_pie_chart_record(RawFields fields);
SchResult<RoundRectangleRecord> parse_round_rectangle_record(RawFields fields);
SchResult<EllipticalArcRecord> parse_elliptical_arc_record(RawFields fields);
SchResult<ArcRecord> parse_arc_record(RawFields fields);
SchResult<LineRecord> parse_line_shape_record(RawFields fields);
SchResult<RectangleRecord> parse_rectangle_record(RawFields fields);
SchResult<PowerPortRecord> parse_power_port_record(RawFields fields, bool cross_sheet);
SchResult<PortRecord> parse_port_record(RawFields fields);
SchResult<NoErcRecord> parse_no_erc_record(RawFields fields);
SchResult<NetLabelRecord> parse_net_label_record(RawFields fields);
SchResult<WireData> parse_wire_data(RawFields fields);
SchResult<TextFrameRecord> parse_text_frame_record(RawFields fields);
SchResult<JunctionRecord> parse_junction_record(RawFields fields);
SchResult<ImageRecord> parse_image_record(RawFields fields);
SchResult<SheetRecord> parse_sheet_header_record(RawFields fields);
SchResult<ParameterRecord> parse_parameter_record(RawFields fields, bool designator);
SchResult<BusEntryRecord> parse_bus_entry_record(RawFields fields);
SchResult<ParameterSetRecord> parse_parameter_set_record(RawFields fields);
SchResult<NoteRecord> parse_note_record(RawFields fields);
SchResult<CompileMaskRecord> parse_compile_mask_record(RawFields fields);
SchResult<BlanketRecord> parse_blanket_record(RawFields fields);

// The text-kind group: Label, Hyperlink, Parameter, Designator, ParameterSet, Port, PowerPort
// (CrossSheetConnector when `cross_sheet`) and Note; none for any other kind.
SchResult<std::optional<SchRecord>> parse_text_kind_record(SchRecordKind kind, RawFields fields, bool cross_sheet);

// Writers: the field map of the record, starting from its kept fields; the record is unchanged.
SchResult<RawFields> write_ieee_symbol_record(const IeeeSymbolRecord& record);
SchResult<RawFields> write_label_record(const LabelRecord& record, std::uint8_t record_number);
SchResult<RawFields> write_bezier_record(const BezierRecord& record);
SchResult<RawFields> write_polyline_record(const PolylineRecord& record);
SchResult<RawFields> write_polygon_record(const PolygonRecord& record);
SchResult<RawFields> write_ellipse_record(const EllipseRecord& record);
SchResult<RawFields> write_pie_chart_record(const PieChartRecord& record);
SchResult<RawFields> write_round_rectangle_record(const RoundRectangleRecord& record);
SchResult<RawFields> write_elliptical_arc_record(const EllipticalArcRecord& record);
SchResult<RawFields> write_arc_record(const ArcRecord& record, std::uint8_t record_number);
SchResult<RawFields> write_line_shape_record(const LineRecord& record);
SchResult<RawFields> write_rectangle_record(const RectangleRecord& record);
SchResult<RawFields> write_power_port_record(const PowerPortRecord& record, bool cross_sheet);
SchResult<RawFields> write_port_record(const PortRecord& record);
SchResult<RawFields> write_no_erc_record(const NoErcRecord& record);
SchResult<RawFields> write_net_label_record(const NetLabelRecord& record);
SchResult<RawFields> write_wire_data(const WireData& record, std::uint8_t record_number);
SchResult<RawFields> write_text_frame_record(const TextFrameRecord& record);
SchResult<RawFields> write_junction_record(const JunctionRecord& record);
SchResult<RawFields> write_image_record(const ImageRecord& record);
SchResult<RawFields> write_sheet_header_record(const SheetRecord& record);
SchResult<RawFields> write_parameter_record(const ParameterRecord& record, std::uint8_t record_number, bool designator);
SchResult<RawFields> write_bus_entry_record(const BusEntryRecord& record);
SchResult<RawFields> write_parameter_set_record(const ParameterSetRecord& record);
SchResult<RawFields> write_note_record(const NoteRecord& record);
SchResult<RawFields> write_compile_mask_record(const CompileMaskRecord& record);
SchResult<RawFields> write_blanket_record(const BlanketRecord& record);

// New records with the defaults of their kind, drawing identities from `state`.
SchResult<IeeeSymbolRecord> author_ieee_symbol_record(std::uint64_t& state);
SchResult<BezierRecord> author_bezier_record(std::uint64_t& state);
SchResult<PolylineRecord> author_polyline_record(std::uint64_t& state);
SchResult<PolygonRecord> author_polygon_record(std::uint64_t& state);
SchResult<EllipseRecord> author_ellipse_record(std::uint64_t& state);
SchResult<PieChartRecord> author_pie_chart_record(std::uint64_t& state);
SchResult<RoundRectangleRecord> author_round_rectangle_record(std::uint64_t& state);
SchResult<EllipticalArcRecord> author_elliptical_arc_record(std::uint64_t& state);
SchResult<ArcRecord> author_arc_record(std::uint64_t& state);
SchResult<LineRecord> author_line_shape_record(std::uint64_t& state);
SchResult<RectangleRecord> author_rectangle_record(std::uint64_t& state);
SchResult<WireData> author_wire_data(std::uint64_t& state);
SchResult<JunctionRecord> author_junction_record(std::uint64_t& state);
SchResult<BusEntryRecord> author_bus_entry_record(std::uint64_t& state);
SchResult<CompileMaskRecord> author_compile_mask_record(std::uint64_t& state);
SchResult<BlanketRecord> author_blanket_record(std::uint64_t& state);
SchResult<ImageRecord> author_image_record(std::uint64_t& state);
SchResult<SheetRecord> author_sheet_header_record(std::uint64_t& state);
SchResult<LabelRecord> author_label_record(std::uint64_t& state);
SchResult<PowerPortRecord> author_power_port_record(std::uint64_t& state);
SchResult<PortRecord> author_port_record(std::uint64_t& state);
SchResult<NoErcRecord> author_no_erc_record(std::uint64_t& state);
SchResult<NetLabelRecord> author_net_label_record(std::uint64_t& state);
SchResult<TextFrameRecord> author_text_frame_record(std::uint64_t& state);
SchResult<ParameterRecord> author_parameter_record(std::uint64_t& state, bool designator);
SchResult<ParameterSetRecord> author_parameter_set_record(std::uint64_t& state);
SchResult<NoteRecord> author_note_record(std::uint64_t& state);

// The anchor points a writer must be able to store (Location, and Corner where the kind has one).
AnchorPoints anchor_points(const LabelRecord& record);
AnchorPoints anchor_points(const PowerPortRecord& record);
AnchorPoints anchor_points(const PortRecord& record);
AnchorPoints anchor_points(const NoErcRecord& record);
AnchorPoints anchor_points(const NetLabelRecord& record);
AnchorPoints anchor_points(const JunctionRecord& record);
AnchorPoints anchor_points(const ImageRecord& record);
AnchorPoints anchor_points(const ParameterRecord& record);
AnchorPoints anchor_points(const BusEntryRecord& record);
AnchorPoints anchor_points(const ParameterSetRecord& record);
AnchorPoints anchor_points(const NoteRecord& record);
AnchorPoints anchor_points(const CompileMaskRecord& record);
AnchorPoints anchor_points(const BlanketRecord& record);

}  // namespace norvex::sch
