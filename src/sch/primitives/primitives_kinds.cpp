/*
 * Supplies the starting values of new primitive records, changes font ids and collects the points
 * that are checked before writing. Shapes, wires, images and the sheet header get their defaults
 * here, most of them on top of a common part made with two colours, while text, port and marker
 * kinds are passed on to their own new_ functions. The caller's state runs through each author
 * function, so the order of calls decides which identities a record receives. The author functions
 * return a result type although none of them produces an error here.
 */
#include "sch/primitives/primitives_kinds.hpp"

#include "sch/kind_fields/text_kind_fields.hpp"
#include "sch/record/record_identity.hpp"

namespace norvex::sch {

namespace {

constexpr std::uint32_t kRed = 16711680;              // 0xFF0000
constexpr std::uint32_t kBlue = 255;                  // 0x0000FF
constexpr std::uint32_t kNavy = 128;                  // 0x000080
constexpr std::uint32_t kDarkBlue = 8388608;          // 0x800000

// The common part of a new graphical record with its two colours.
GraphicalCommon authored_graphical(std::uint64_t& state, std::optional<std::uint32_t> color,
                                   std::optional<std::uint32_t> area_color) {
  // The common part is made first and the colours are set on it afterwards. An empty optional
  // leaves a colour unset, which differs from passing 0, a real colour value.
  GraphicalCommon g = new_record_common(state);
  g.color.value = color;
  g.area_color.value = area_color;
  return g;
}

// The second number of each pair is the fraction, so whole_point(50, 50) means 50 whole units in
// both directions.
SchPoint whole_point(std::int64_t x, std::int64_t y) { return SchPoint{{x, 0}, {y, 0}}; }

TrackedDecimal decimal(double value) { return TrackedDecimal{value, false, std::nullopt}; }

}  // namespace

// The overloads differ only in the record type. All five pass the tracked id to the same setter,
// so one range rule covers them, and a refusal shows only in the returned result.
SchResult<void> set_font_id(LabelRecord& r, std::int64_t id) { return set_tracked_font_id(r.font_id, id); }
SchResult<void> set_font_id(PortRecord& r, std::int64_t id) { return set_tracked_font_id(r.font_id, id); }
SchResult<void> set_font_id(PowerPortRecord& r, std::int64_t id) { return set_tracked_font_id(r.font_id, id); }
SchResult<void> set_font_id(ParameterRecord& r, std::int64_t id) { return set_tracked_font_id(r.font_id, id); }
SchResult<void> set_font_id(NoteRecord& r, std::int64_t id) { return set_tracked_font_id(r.font_id, id); }

// The unique id is cleared after the graphical part is assigned, since that assignment would bring
// an id back. The state has been used by then, so the next record does not receive the identities
// drawn here.
SchResult<IeeeSymbolRecord> author_ieee_symbol_record(std::uint64_t& state) {
  IeeeSymbolRecord r;
  r.graphical = authored_graphical(state, kBlue, kSilverAreaColor);
  r.graphical.common.clear_unique_id();
  r.symbol = 26;
  r.scale_factor = SchCoord{10, 0};
  return r;
}

// The location flag is turned off after the graphical part is assigned, because the assignment
// replaces the flag too. No vertices are added, so the caller has to supply the curve's points.
SchResult<BezierRecord> author_bezier_record(std::uint64_t& state) {
  BezierRecord r;
  r.shape.graphical = authored_graphical(state, kBlue, kSilverAreaColor);
  r.shape.graphical.location_valid = false;
  r.line_width = 1;
  return r;
}

// The 0u is a colour that is set to zero, not a missing one. As with the Bezier, the location is
// marked as not valid and the points are left to the caller.
SchResult<PolylineRecord> author_polyline_record(std::uint64_t& state) {
  PolylineRecord r;
  r.shape.graphical = authored_graphical(state, 0u, kSilverAreaColor);
  r.shape.graphical.location_valid = false;
  r.line_width = 1;
  return r;
}

// Differs from the polyline in its fill and in a line width of 3 instead of 1.
SchResult<PolygonRecord> author_polygon_record(std::uint64_t& state) {
  PolygonRecord r;
  r.shape.graphical = authored_graphical(state, kRed, kSilverAreaColor);
  r.shape.graphical.location_valid = false;
  r.line_width = 3;
  r.is_solid = true;
  return r;
}

// Unequal radii of 20 and 10 make the new shape a true ellipse from the start. Line width is not
// set and keeps the default of its type.
SchResult<EllipseRecord> author_ellipse_record(std::uint64_t& state) {
  EllipseRecord r;
  r.graphical = authored_graphical(state, kRed, kSilverAreaColor);
  r.radius = SchCoord{20, 0};
  r.secondary_radius = SchCoord{10, 0};
  r.is_solid = true;
  return r;
}

// Going from 30 up to 320 degrees covers 290 and leaves a gap of 70. The unique id is cleared as
// for the IEEE symbol, again after the graphical part is assigned.
SchResult<PieChartRecord> author_pie_chart_record(std::uint64_t& state) {
  PieChartRecord r;
  r.graphical = authored_graphical(state, kRed, kSilverAreaColor);
  r.graphical.common.clear_unique_id();
  r.radius = SchCoord{10, 0};
  r.start_angle = decimal(30.0);
  r.end_angle = decimal(320.0);
  r.line_width = 1;
  r.is_solid = true;
  return r;
}

// With the location at the origin the shape is 50 by 50. Two radii of 20 take up 40 of each side,
// which leaves a straight piece of 10.
SchResult<RoundRectangleRecord> author_round_rectangle_record(std::uint64_t& state) {
  RoundRectangleRecord r;
  r.graphical = authored_graphical(state, kRed, kSilverAreaColor);
  r.corner = whole_point(50, 50);
  r.corner_x_radius = SchCoord{20, 0};
  r.corner_y_radius = SchCoord{20, 0};
  r.is_solid = true;
  return r;
}

// Both radii are 10, so the new arc has the same form as the one from author_arc_record until one
// of them is changed.
SchResult<EllipticalArcRecord> author_elliptical_arc_record(std::uint64_t& state) {
  EllipticalArcRecord r;
  r.graphical = authored_graphical(state, kRed, kSilverAreaColor);
  r.radius = SchCoord{10, 0};
  r.secondary_radius = SchCoord{10, 0};
  r.start_angle = decimal(30.0);
  r.end_angle = decimal(320.0);
  r.line_width = 1;
  return r;
}

SchResult<ArcRecord> author_arc_record(std::uint64_t& state) {
  ArcRecord r;
  r.graphical = authored_graphical(state, kRed, kSilverAreaColor);
  r.radius = SchCoord{10, 0};
  r.start_angle = decimal(30.0);
  r.end_angle = decimal(320.0);
  r.line_width = 1;
  return r;
}

// Only the colours and the width are set here; the end point keeps the default of its type.
SchResult<LineRecord> author_line_shape_record(std::uint64_t& state) {
  LineRecord r;
  r.graphical = authored_graphical(state, kRed, kSilverAreaColor);
  r.line_width = 1;
  return r;
}

// Takes an area colour of its own instead of the silver used by most shapes here, and leaves the
// line width at its default.
SchResult<RectangleRecord> author_rectangle_record(std::uint64_t& state) {
  RectangleRecord r;
  r.graphical = authored_graphical(state, kNavy, 11599871u);  // 0xB0FFFF
  r.corner = whole_point(50, 50);
  r.is_solid = true;
  return r;
}

// Holds no points yet: the caller adds the vertices after this call.
SchResult<WireData> author_wire_data(std::uint64_t& state) {
  WireData r;
  r.graphical = authored_graphical(state, kDarkBlue, kSilverAreaColor);
  r.line_width = 1;
  return r;
}

SchResult<JunctionRecord> author_junction_record(std::uint64_t& state) {
  JunctionRecord r;
  r.graphical = authored_graphical(state, kNavy, kSilverAreaColor);
  r.locked = tracked_bool(true);
  return r;
}

// The corner lies 10 across and 10 up from a location at the origin, which gives a diagonal entry.
SchResult<BusEntryRecord> author_bus_entry_record(std::uint64_t& state) {
  BusEntryRecord r;
  r.graphical = authored_graphical(state, kDarkBlue, kSilverAreaColor);
  r.corner = whole_point(10, 10);
  r.line_width = 1;
  return r;
}

SchResult<CompileMaskRecord> author_compile_mask_record(std::uint64_t& state) {
  CompileMaskRecord r;
  r.graphical = authored_graphical(state, kNavy, 16448250u);  // 0xFAFAFA
  r.corner = whole_point(50, 50);
  return r;
}

// Sets only the colours and the line style; the extent of the blanket is left to the caller.
SchResult<BlanketRecord> author_blanket_record(std::uint64_t& state) {
  BlanketRecord r;
  r.graphical = authored_graphical(state, kBlue, 16777215u);  // 0xFFFFFF
  r.line_style = tracked_integer(1);
  return r;
}

// Calls new_record_common directly because only the area colour is set and the other colour stays
// as that function leaves it. The corner is stored as whole and fraction pairs, so {50, 0, 50, 0}
// is the point 50, 50.
SchResult<ImageRecord> author_image_record(std::uint64_t& state) {
  ImageRecord r;
  r.graphical = new_record_common(state);
  r.graphical.area_color.value = 11599871u;  // 0xB0FFFF
  r.corner = PointParts{50, 0, 50, 0};
  r.keep_aspect = tracked_bool(true);
  return r;
}

// The header has no graphical part, so it builds on the plain record common. Its single font entry
// goes with system font 1, the id that new ports and power ports also use. The custom size of 1500
// by 950 with 6 by 4 zones gives zones of 250 by 237.5 before margins.
SchResult<SheetRecord> author_sheet_header_record(std::uint64_t& state) {
  SheetRecord r;
  r.common = new_authored_record_common(state);
  FontEntry font;
  font.size = 10;
  r.fonts = {font};
  r.hot_spot_grid_size.whole = tracked_integer(4);
  r.sheet_style = tracked_integer(5);
  r.system_font = tracked_integer(1);
  r.sheet_number_space_size = tracked_integer(12);
  r.area_color = tracked_integer(16317695);  // 0xF8FCFF
  r.snap_grid_size.whole = tracked_integer(10);
  r.visible_grid_size.whole = tracked_integer(10);
  r.custom_x.whole = tracked_integer(1500);
  r.custom_y.whole = tracked_integer(950);
  r.custom_x_zones = tracked_integer(6);
  r.custom_y_zones = tracked_integer(4);
  r.custom_margin_width.whole = tracked_integer(20);
  // The loop runs over pointers because a list of the flags themselves would hold copies, and the
  // record would stay unchanged.
  for (TrackedBool* flag : {&r.use_mbcs, &r.is_boc, &r.hot_spot_grid_on, &r.border_on, &r.title_block_on,
                            &r.snap_grid_on, &r.visible_grid_on}) {
    *flag = tracked_bool(true);
  }
  // This flag has the opposite sense to those in the loop: false leaves the reference zones on.
  r.reference_zones_off = tracked_bool(false);
  r.from_record = false;
  return r;
}

// These functions only wrap the result of each kind's own new_ function, so a default of such a
// kind has to be changed there.
SchResult<LabelRecord> author_label_record(std::uint64_t& state) { return new_label_record(state); }
SchResult<PowerPortRecord> author_power_port_record(std::uint64_t& state) { return new_power_port_record(state); }
SchResult<PortRecord> author_port_record(std::uint64_t& state) { return new_port_record(state); }
SchResult<NoErcRecord> author_no_erc_record(std::uint64_t& state) { return new_no_erc_record(state); }
SchResult<NetLabelRecord> author_net_label_record(std::uint64_t& state) { return new_net_label_record(state); }
SchResult<TextFrameRecord> author_text_frame_record(std::uint64_t& state) { return new_text_frame_record(state); }
SchResult<ParameterRecord> author_parameter_record(std::uint64_t& state, bool designator) {
  return new_parameter_record(state, designator);
}
SchResult<ParameterSetRecord> author_parameter_set_record(std::uint64_t& state) {
  return new_parameter_set_record(state);
}
SchResult<NoteRecord> author_note_record(std::uint64_t& state) { return new_note_record(state); }

namespace {

// Takes the location from the graphical part and then fills in the corner, converted to the whole
// and fraction form that AnchorPoints holds.
AnchorPoints with_corner(const GraphicalCommon& g, const SchPoint& corner) {
  AnchorPoints points = graphical_anchor_points(g);
  points.corner = point_parts(corner);
  return points;
}

}  // namespace

// This kind and the ones down to ParameterSetRecord have no corner to check, so only what the
// graphical part gives is returned.
AnchorPoints anchor_points(const LabelRecord& r) { return graphical_anchor_points(r.graphical); }
AnchorPoints anchor_points(const PowerPortRecord& r) { return graphical_anchor_points(r.graphical); }
AnchorPoints anchor_points(const PortRecord& r) { return graphical_anchor_points(r.graphical); }
AnchorPoints anchor_points(const NoErcRecord& r) { return graphical_anchor_points(r.graphical); }
AnchorPoints anchor_points(const NetLabelRecord& r) { return graphical_anchor_points(r.graphical); }
AnchorPoints anchor_points(const JunctionRecord& r) { return graphical_anchor_points(r.graphical); }
AnchorPoints anchor_points(const ParameterRecord& r) { return graphical_anchor_points(r.graphical); }
AnchorPoints anchor_points(const ParameterSetRecord& r) { return graphical_anchor_points(r.graphical); }
// Does not use with_corner because an image already keeps its corner in the form AnchorPoints
// needs.
AnchorPoints anchor_points(const ImageRecord& r) {
  AnchorPoints points = graphical_anchor_points(r.graphical);
  points.corner = r.corner;
  return points;
}
AnchorPoints anchor_points(const BusEntryRecord& r) { return with_corner(r.graphical, r.corner); }
AnchorPoints anchor_points(const NoteRecord& r) { return with_corner(r.graphical, r.corner); }
AnchorPoints anchor_points(const CompileMaskRecord& r) { return with_corner(r.graphical, r.corner); }
AnchorPoints anchor_points(const BlanketRecord& r) { return with_corner(r.graphical, r.corner); }

}  // namespace norvex::sch
