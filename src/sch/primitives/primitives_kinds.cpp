#include "sch/primitives/primitives_kinds.hpp"

#include "sch/placeholder_kind.hpp"
#include "sch/record_dispatch.hpp"
#include "sch/record_identity.hpp"
#include "sch/sch_record.hpp"

namespace norvex::sch {

// Until each kind reads its own fields, a record keeps its common part and its field map.

SchResult<IeeeSymbolRecord> parse_ieee_symbol_record(RawFields fields) {
  return parse_common_only_record<IeeeSymbolRecord>(std::move(fields));
}

SchResult<LabelRecord> parse_label_record(RawFields fields) {
  return parse_common_only_record<LabelRecord>(std::move(fields));
}

SchResult<BezierRecord> parse_bezier_record(RawFields fields) {
  return parse_common_only_record<BezierRecord>(std::move(fields));
}

SchResult<PolylineRecord> parse_polyline_record(RawFields fields) {
  return parse_common_only_record<PolylineRecord>(std::move(fields));
}

SchResult<PolygonRecord> parse_polygon_record(RawFields fields) {
  return parse_common_only_record<PolygonRecord>(std::move(fields));
}

SchResult<EllipseRecord> parse_ellipse_record(RawFields fields) {
  return parse_common_only_record<EllipseRecord>(std::move(fields));
}

SchResult<PieChartRecord> parse_pie_chart_record(RawFields fields) {
  return parse_common_only_record<PieChartRecord>(std::move(fields));
}

SchResult<RoundRectangleRecord> parse_round_rectangle_record(RawFields fields) {
  return parse_common_only_record<RoundRectangleRecord>(std::move(fields));
}

SchResult<EllipticalArcRecord> parse_elliptical_arc_record(RawFields fields) {
  return parse_common_only_record<EllipticalArcRecord>(std::move(fields));
}

SchResult<ArcRecord> parse_arc_record(RawFields fields) {
  return parse_common_only_record<ArcRecord>(std::move(fields));
}

SchResult<LineRecord> parse_line_shape_record(RawFields fields) {
  return parse_common_only_record<LineRecord>(std::move(fields));
}

SchResult<RectangleRecord> parse_rectangle_record(RawFields fields) {
  return parse_common_only_record<RectangleRecord>(std::move(fields));
}

SchResult<PowerPortRecord> parse_power_port_record(RawFields fields, bool cross_sheet) {
  (void)cross_sheet;
  return parse_common_only_record<PowerPortRecord>(std::move(fields));
}

SchResult<PortRecord> parse_port_record(RawFields fields) {
  return parse_common_only_record<PortRecord>(std::move(fields));
}

SchResult<NoErcRecord> parse_no_erc_record(RawFields fields) {
  return parse_common_only_record<NoErcRecord>(std::move(fields));
}

SchResult<NetLabelRecord> parse_net_label_record(RawFields fields) {
  return parse_common_only_record<NetLabelRecord>(std::move(fields));
}

SchResult<WireData> parse_wire_data(RawFields fields) {
  return parse_common_only_record<WireData>(std::move(fields));
}

SchResult<TextFrameRecord> parse_text_frame_record(RawFields fields) {
  return parse_common_only_record<TextFrameRecord>(std::move(fields));
}

SchResult<JunctionRecord> parse_junction_record(RawFields fields) {
  return parse_common_only_record<JunctionRecord>(std::move(fields));
}

SchResult<ImageRecord> parse_image_record(RawFields fields) {
  return parse_common_only_record<ImageRecord>(std::move(fields));
}

SchResult<SheetRecord> parse_sheet_header_record(RawFields fields) {
  return parse_common_only_record<SheetRecord>(std::move(fields));
}

SchResult<ParameterRecord> parse_parameter_record(RawFields fields, bool designator) {
  (void)designator;
  return parse_common_only_record<ParameterRecord>(std::move(fields));
}

SchResult<BusEntryRecord> parse_bus_entry_record(RawFields fields) {
  return parse_common_only_record<BusEntryRecord>(std::move(fields));
}

SchResult<ParameterSetRecord> parse_parameter_set_record(RawFields fields) {
  return parse_common_only_record<ParameterSetRecord>(std::move(fields));
}

SchResult<NoteRecord> parse_note_record(RawFields fields) {
  return parse_common_only_record<NoteRecord>(std::move(fields));
}

SchResult<CompileMaskRecord> parse_compile_mask_record(RawFields fields) {
  return parse_common_only_record<CompileMaskRecord>(std::move(fields));
}

SchResult<BlanketRecord> parse_blanket_record(RawFields fields) {
  return parse_common_only_record<BlanketRecord>(std::move(fields));
}

SchResult<RawFields> write_ieee_symbol_record(const IeeeSymbolRecord& record) {
  return write_record_common(record.common, 3);
}

SchResult<RawFields> write_label_record(const LabelRecord& record, std::uint8_t record_number) {
  return write_record_common(record.common, record_number);
}

SchResult<RawFields> write_bezier_record(const BezierRecord& record) {
  return write_record_common(record.common, 5);
}

SchResult<RawFields> write_polyline_record(const PolylineRecord& record) {
  return write_record_common(record.common, 6);
}

SchResult<RawFields> write_polygon_record(const PolygonRecord& record) {
  return write_record_common(record.common, 7);
}

SchResult<RawFields> write_ellipse_record(const EllipseRecord& record) {
  return write_record_common(record.common, 8);
}

SchResult<RawFields> write_pie_chart_record(const PieChartRecord& record) {
  return write_record_common(record.common, 9);
}

SchResult<RawFields> write_round_rectangle_record(const RoundRectangleRecord& record) {
  return write_record_common(record.common, 10);
}

SchResult<RawFields> write_elliptical_arc_record(const EllipticalArcRecord& record) {
  return write_record_common(record.common, 11);
}

SchResult<RawFields> write_arc_record(const ArcRecord& record, std::uint8_t record_number) {
  return write_record_common(record.common, record_number);
}

SchResult<RawFields> write_line_shape_record(const LineRecord& record) {
  return write_record_common(record.common, 13);
}

SchResult<RawFields> write_rectangle_record(const RectangleRecord& record) {
  return write_record_common(record.common, 14);
}

SchResult<RawFields> write_power_port_record(const PowerPortRecord& record, bool cross_sheet) {
  (void)cross_sheet;
  return write_record_common(record.common, 17);
}

SchResult<RawFields> write_port_record(const PortRecord& record) {
  return write_record_common(record.common, 18);
}

SchResult<RawFields> write_no_erc_record(const NoErcRecord& record) {
  return write_record_common(record.common, 22);
}

SchResult<RawFields> write_net_label_record(const NetLabelRecord& record) {
  return write_record_common(record.common, 25);
}

SchResult<RawFields> write_wire_data(const WireData& record, std::uint8_t record_number) {
  return write_record_common(record.common, record_number);
}

SchResult<RawFields> write_text_frame_record(const TextFrameRecord& record) {
  return write_record_common(record.common, 28);
}

SchResult<RawFields> write_junction_record(const JunctionRecord& record) {
  return write_record_common(record.common, 29);
}

SchResult<RawFields> write_image_record(const ImageRecord& record) {
  return write_record_common(record.common, 30);
}

SchResult<RawFields> write_sheet_header_record(const SheetRecord& record) {
  return write_record_common(record.common, 31);
}

SchResult<RawFields> write_parameter_record(const ParameterRecord& record, std::uint8_t record_number, bool designator) {
  (void)designator;
  return write_record_common(record.common, record_number);
}

SchResult<RawFields> write_bus_entry_record(const BusEntryRecord& record) {
  return write_record_common(record.common, 37);
}

SchResult<RawFields> write_parameter_set_record(const ParameterSetRecord& record) {
  return write_record_common(record.common, 43);
}

SchResult<RawFields> write_note_record(const NoteRecord& record) {
  return write_record_common(record.common, 209);
}

SchResult<RawFields> write_compile_mask_record(const CompileMaskRecord& record) {
  return write_record_common(record.common, 211);
}

SchResult<RawFields> write_blanket_record(const BlanketRecord& record) {
  return write_record_common(record.common, 225);
}

SchResult<IeeeSymbolRecord> author_ieee_symbol_record(std::uint64_t& state) {
  return author_common_only_record<IeeeSymbolRecord>(state, false);
}

SchResult<BezierRecord> author_bezier_record(std::uint64_t& state) {
  return author_common_only_record<BezierRecord>(state, true);
}

SchResult<PolylineRecord> author_polyline_record(std::uint64_t& state) {
  return author_common_only_record<PolylineRecord>(state, true);
}

SchResult<PolygonRecord> author_polygon_record(std::uint64_t& state) {
  return author_common_only_record<PolygonRecord>(state, true);
}

SchResult<EllipseRecord> author_ellipse_record(std::uint64_t& state) {
  return author_common_only_record<EllipseRecord>(state, true);
}

SchResult<PieChartRecord> author_pie_chart_record(std::uint64_t& state) {
  return author_common_only_record<PieChartRecord>(state, false);
}

SchResult<RoundRectangleRecord> author_round_rectangle_record(std::uint64_t& state) {
  return author_common_only_record<RoundRectangleRecord>(state, true);
}

SchResult<EllipticalArcRecord> author_elliptical_arc_record(std::uint64_t& state) {
  return author_common_only_record<EllipticalArcRecord>(state, true);
}

SchResult<ArcRecord> author_arc_record(std::uint64_t& state) {
  return author_common_only_record<ArcRecord>(state, true);
}

SchResult<LineRecord> author_line_shape_record(std::uint64_t& state) {
  return author_common_only_record<LineRecord>(state, true);
}

SchResult<RectangleRecord> author_rectangle_record(std::uint64_t& state) {
  return author_common_only_record<RectangleRecord>(state, true);
}

SchResult<WireData> author_wire_data(std::uint64_t& state) {
  return author_common_only_record<WireData>(state, true);
}

SchResult<JunctionRecord> author_junction_record(std::uint64_t& state) {
  return author_common_only_record<JunctionRecord>(state, true);
}

SchResult<BusEntryRecord> author_bus_entry_record(std::uint64_t& state) {
  return author_common_only_record<BusEntryRecord>(state, true);
}

SchResult<CompileMaskRecord> author_compile_mask_record(std::uint64_t& state) {
  return author_common_only_record<CompileMaskRecord>(state, true);
}

SchResult<BlanketRecord> author_blanket_record(std::uint64_t& state) {
  return author_common_only_record<BlanketRecord>(state, true);
}

SchResult<ImageRecord> author_image_record(std::uint64_t& state) {
  return author_common_only_record<ImageRecord>(state, true);
}

SchResult<SheetRecord> author_sheet_header_record(std::uint64_t& state) {
  return author_common_only_record<SheetRecord>(state, true);
}

SchResult<LabelRecord> author_label_record(std::uint64_t& state) {
  return author_common_only_record<LabelRecord>(state, true);
}

SchResult<PowerPortRecord> author_power_port_record(std::uint64_t& state) {
  return author_common_only_record<PowerPortRecord>(state, true);
}

SchResult<PortRecord> author_port_record(std::uint64_t& state) {
  return author_common_only_record<PortRecord>(state, true);
}

SchResult<NoErcRecord> author_no_erc_record(std::uint64_t& state) {
  return author_common_only_record<NoErcRecord>(state, true);
}

SchResult<NetLabelRecord> author_net_label_record(std::uint64_t& state) {
  return author_common_only_record<NetLabelRecord>(state, true);
}

SchResult<TextFrameRecord> author_text_frame_record(std::uint64_t& state) {
  return author_common_only_record<TextFrameRecord>(state, true);
}

SchResult<ParameterRecord> author_parameter_record(std::uint64_t& state, bool designator) {
  (void)designator;
  return author_common_only_record<ParameterRecord>(state, true);
}

SchResult<ParameterSetRecord> author_parameter_set_record(std::uint64_t& state) {
  return author_common_only_record<ParameterSetRecord>(state, true);
}

SchResult<NoteRecord> author_note_record(std::uint64_t& state) {
  return author_common_only_record<NoteRecord>(state, true);
}

AnchorPoints anchor_points(const LabelRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const PowerPortRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const PortRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const NoErcRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const NetLabelRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const JunctionRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const ImageRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const ParameterRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const BusEntryRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const ParameterSetRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const NoteRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const CompileMaskRecord& record) {
  (void)record;
  return {};
}

AnchorPoints anchor_points(const BlanketRecord& record) {
  (void)record;
  return {};
}

SchResult<std::optional<SchRecord>> parse_text_kind_record(SchRecordKind kind, RawFields fields, bool cross_sheet) {
  switch (kind) {
    case SchRecordKind::Label:
      return wrap_record<SchRecordVariant::Label>(parse_label_record(trim_field_values(std::move(fields))));
    case SchRecordKind::Hyperlink:
      return wrap_record<SchRecordVariant::Hyperlink>(parse_label_record(trim_field_values(std::move(fields))));
    case SchRecordKind::PowerPort: {
      auto record = parse_power_port_record(trim_field_values(std::move(fields)), cross_sheet);
      if (cross_sheet) return wrap_record<SchRecordVariant::CrossSheetConnector>(std::move(record));
      return wrap_record<SchRecordVariant::PowerPort>(std::move(record));
    }
    case SchRecordKind::Port:
      return wrap_record<SchRecordVariant::Port>(parse_port_record(std::move(fields)));
    case SchRecordKind::Designator:
      return wrap_record<SchRecordVariant::Designator>(parse_parameter_record(trim_field_values(std::move(fields)), true));
    case SchRecordKind::Parameter:
      return wrap_record<SchRecordVariant::Parameter>(parse_parameter_record(trim_field_values(std::move(fields)), false));
    case SchRecordKind::ParameterSet:
      return wrap_record<SchRecordVariant::ParameterSet>(parse_parameter_set_record(std::move(fields)));
    case SchRecordKind::Note:
      return wrap_record<SchRecordVariant::Note>(parse_note_record(std::move(fields)));
    default:
      return std::optional<SchRecord>();
  }
}

}  // namespace norvex::sch
