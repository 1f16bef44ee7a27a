/*
 * Gives code that handles many record kinds one set of overloaded names, so it can reach the
 * common part, change a font, create a record or get its anchor points without knowing how the
 * kind is laid out. The compiler picks the overload from the record type, which means a kind takes
 * part in an operation only once it has an overload for it. The common part is handed out by
 * reference, so changes made through it reach the record itself. New records draw their identities
 * from a state that the caller owns and passes to each call.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "sch/kind_fields/anchor_point.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/image_record.hpp"
#include "sch/primitives/label_records.hpp"
#include "sch/primitives/no_erc_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/shape_records.hpp"
#include "sch/primitives/sheet_header_record.hpp"
#include "sch/primitives/text_frame_records.hpp"
#include "sch/primitives/vertex_shape_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_common.hpp"
#include "sch/record/record_kind.hpp"
#include "sch/sch_error.hpp"

namespace norvex::sch {

// The primitive record kinds as the record core sees them: their common part, the text-kind
// group parser, the authoring of new records and the anchor points the record writer checks.

// Access to each kind's common part, whatever the kind nests it in.
inline RecordCommon& record_common_of(GraphicalCommon& g) { return g.common; }
// The const version lets code that only reads a record reach its common part without a copy. The
// reference is valid only as long as the record itself.
inline const RecordCommon& record_common_of(const GraphicalCommon& g) { return g.common; }
// Defines the changing and the const accessor together, so a kind cannot end up with just one of
// them. The member argument is pasted after "r.", which lets it be a path such as shape.graphical.
// The functions are inline because this header may be included in several source files.
#define NORVEX_GRAPHICAL_COMMON_OF(Type, member)                                                   \
  inline RecordCommon& record_common_of(Type& r) { return r.member.common; }                     \
  inline const RecordCommon& record_common_of(const Type& r) { return r.member.common; }
// A new graphical kind needs a line in this list before record_common_of accepts it. Bezier,
// Polyline and Polygon name a longer path because their graphical part sits inside a shape member.
NORVEX_GRAPHICAL_COMMON_OF(IeeeSymbolRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(LabelRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(BezierRecord, shape.graphical)
NORVEX_GRAPHICAL_COMMON_OF(PolylineRecord, shape.graphical)
NORVEX_GRAPHICAL_COMMON_OF(PolygonRecord, shape.graphical)
NORVEX_GRAPHICAL_COMMON_OF(EllipseRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(PieChartRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(RoundRectangleRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(ArcRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(LineRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(RectangleRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(PowerPortRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(PortRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(NoErcRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(NetLabelRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(WireData, graphical)
NORVEX_GRAPHICAL_COMMON_OF(TextFrameRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(JunctionRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(ImageRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(ParameterRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(BusEntryRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(ParameterSetRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(NoteRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(CompileMaskRecord, graphical)
NORVEX_GRAPHICAL_COMMON_OF(BlanketRecord, graphical)
#undef NORVEX_GRAPHICAL_COMMON_OF
inline RecordCommon& record_common_of(SheetRecord& r) { return r.common; }
// Written by hand because the sheet header holds its common part directly, without the graphical
// layer that the macro expects.
inline const RecordCommon& record_common_of(const SheetRecord& r) { return r.common; }

// Changes the FontID of a text record; an id outside the signed 16-bit range is refused and the
// record is left unchanged.
SchResult<void> set_font_id(LabelRecord& record, std::int64_t font_id);
// Callers should use this instead of assigning font_id, which is a 16-bit field: 32768 is refused
// here, where a plain narrowing could turn it into another id.
SchResult<void> set_font_id(PortRecord& record, std::int64_t font_id);
SchResult<void> set_font_id(PowerPortRecord& record, std::int64_t font_id);
SchResult<void> set_font_id(ParameterRecord& record, std::int64_t font_id);
SchResult<void> set_font_id(NoteRecord& record, std::int64_t font_id);

// New records with the defaults of their kind, drawing identities from `state`.
SchResult<IeeeSymbolRecord> author_ieee_symbol_record(std::uint64_t& state);
// Passing the same state variable to successive calls continues one sequence of identities.
// Starting two sequences from equal values would repeat them.
SchResult<BezierRecord> author_bezier_record(std::uint64_t& state);
SchResult<PolylineRecord> author_polyline_record(std::uint64_t& state);
SchResult<PolygonRecord> author_polygon_record(std::uint64_t& state);
SchResult<EllipseRecord> author_ellipse_record(std::uint64_t& state);
SchResult<PieChartRecord> author_pie_chart_record(std::uint64_t& state);
SchResult<RoundRectangleRecord> author_round_rectangle_record(std::uint64_t& state);
// Starts with equal radii, so it looks like a circular arc until one radius is changed.
SchResult<EllipticalArcRecord> author_elliptical_arc_record(std::uint64_t& state);
SchResult<ArcRecord> author_arc_record(std::uint64_t& state);
SchResult<LineRecord> author_line_shape_record(std::uint64_t& state);
SchResult<RectangleRecord> author_rectangle_record(std::uint64_t& state);
// Returns the wire without vertices; they have to be added before it describes a path.
SchResult<WireData> author_wire_data(std::uint64_t& state);
SchResult<JunctionRecord> author_junction_record(std::uint64_t& state);
SchResult<BusEntryRecord> author_bus_entry_record(std::uint64_t& state);
SchResult<CompileMaskRecord> author_compile_mask_record(std::uint64_t& state);
SchResult<BlanketRecord> author_blanket_record(std::uint64_t& state);
SchResult<ImageRecord> author_image_record(std::uint64_t& state);
// Unlike the other author functions here, it builds on a record common without location or colour
// pair.
SchResult<SheetRecord> author_sheet_header_record(std::uint64_t& state);
SchResult<LabelRecord> author_label_record(std::uint64_t& state);
// Creates the plain variant, with the cross-sheet flag false. For a connector the caller has to
// set that flag, as the writer's cross_sheet argument only forces the key to appear.
SchResult<PowerPortRecord> author_power_port_record(std::uint64_t& state);
SchResult<PortRecord> author_port_record(std::uint64_t& state);
SchResult<NoErcRecord> author_no_erc_record(std::uint64_t& state);
SchResult<NetLabelRecord> author_net_label_record(std::uint64_t& state);
SchResult<TextFrameRecord> author_text_frame_record(std::uint64_t& state);
// The record does not keep the designator choice, so the caller has to remember it and pass the
// same value when writing.
SchResult<ParameterRecord> author_parameter_record(std::uint64_t& state, bool designator);
SchResult<ParameterSetRecord> author_parameter_set_record(std::uint64_t& state);
SchResult<NoteRecord> author_note_record(std::uint64_t& state);

// The anchor points a writer must be able to store (Location, and Corner where the kind has one).
AnchorPoints anchor_points(const LabelRecord& record);
// Returns the location alone, as power ports have no corner.
AnchorPoints anchor_points(const PowerPortRecord& record);
AnchorPoints anchor_points(const PortRecord& record);
AnchorPoints anchor_points(const NoErcRecord& record);
AnchorPoints anchor_points(const NetLabelRecord& record);
AnchorPoints anchor_points(const JunctionRecord& record);
// The image corner is passed on as stored, while the other kinds with a corner have theirs
// converted first.
AnchorPoints anchor_points(const ImageRecord& record);
AnchorPoints anchor_points(const ParameterRecord& record);
// Includes the corner, since both ends of the entry have to be storable.
AnchorPoints anchor_points(const BusEntryRecord& record);
AnchorPoints anchor_points(const ParameterSetRecord& record);
AnchorPoints anchor_points(const NoteRecord& record);
AnchorPoints anchor_points(const CompileMaskRecord& record);
// Covers the location and the corner only; other points a record may hold are not part of the
// result.
AnchorPoints anchor_points(const BlanketRecord& record);

}  // namespace norvex::sch
