#pragma once

// The enumerations of the drawing-command document, each held as one byte, and the one table of
// wire names per enumeration that the writer, the canonical size counter and the cost functions
// all read, so that a name counted is always the name written.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace norvex::schematic::paint_ir {

// A fixed text of the program with its UTF-8 byte length and its UTF-16 code units.
struct MeasuredWireName {
  std::string_view wire_name;
  std::uint64_t byte_length = 0;
  std::uint64_t utf16_units = 0;
};

// Counts a text's UTF-16 units from its UTF-8 lead bytes: a four-byte sequence (a code point
// above U+FFFF) is two units, every other sequence one.
constexpr MeasuredWireName measured_wire_name(std::string_view text) {
  std::uint64_t units = 0;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
  }
  return MeasuredWireName{text, text.size(), units};
}

enum class PaintSourceKind : std::uint8_t { Schdoc, SchlibSymbol, SchlibPart, PhysicalPage, Object, Synthetic };
inline constexpr std::string_view kPaintSourceKindNames[] = {"schdoc",        "schlib_symbol", "schlib_part",
                                                             "physical_page", "object",        "synthetic"};
enum class PaintProfile : std::uint8_t { Onscreen, PhysicalOnscreen, SyntheticOnscreen };
inline constexpr std::string_view kPaintProfileNames[] = {"onscreen", "physical_onscreen", "synthetic_onscreen"};

enum class PaintGroupKind : std::uint8_t {
  Root,
  Document,
  Background,
  DocumentItems,
  Source,
  DerivedSource,
  TransparentBack,
  Synthetic,
  EditorArtwork
};
inline constexpr std::string_view kPaintGroupKindNames[] = {"root",           "document",         "background",
                                                            "document_items", "source",           "derived_source",
                                                            "transparent_back", "synthetic",      "editor_artwork"};
enum class PaintPass : std::uint8_t { Ordinary, Background, TransparentBack };
inline constexpr std::string_view kPaintPassNames[] = {"ordinary", "background", "transparent_back"};

enum class PaintSourceRole : std::uint8_t { Object, Field, Pin, Parameter, Primitive, Wrapper, Generated, Synthetic };
inline constexpr std::string_view kPaintSourceRoleNames[] = {"object",    "field",   "pin",       "parameter",
                                                             "primitive", "wrapper", "generated", "synthetic"};

// The kind of schematic record a source or locator names; the same names in the same order name
// the schematic object kinds of the design products.
enum class PaintRecordKind : std::uint8_t {
  Line, Rectangle, RoundRectangle, Ellipse, Arc, EllipticalArc, Polygon, Polyline, Bezier, PieChart,
  Component, Pin, IeeeSymbol, Label, Parameter, Designator, Image, Note, TextFrame, Wire,
  Bus, BusEntry, Junction, NetLabel, PowerPort, Port, NoErc, SheetSymbol, SheetEntry, Sheet,
  SheetName, FileName, ImplementationList, Implementation, MapDefiner, HarnessConnector, HarnessEntry,
  HarnessType, SignalHarness, HarnessSplice, HarnessLayoutLabel, HarnessLayoutConnectionPoint, HarnessBundle,
  HarnessCovering, Template, ParameterSet, CompileMask, Blanket, Hyperlink, FileHeader, MapDefinerList, ImplParams,
};
inline constexpr std::string_view kPaintRecordKindNames[] = {
    "line", "rectangle", "round_rectangle", "ellipse", "arc", "elliptical_arc", "polygon", "polyline", "bezier",
    "pie_chart", "component", "pin", "ieee_symbol", "label", "parameter", "designator", "image", "note",
    "text_frame", "wire", "bus", "bus_entry", "junction", "net_label", "power_port", "port", "no_erc",
    "sheet_symbol", "sheet_entry", "sheet", "sheet_name", "file_name", "implementation_list", "implementation",
    "map_definer", "harness_connector", "harness_entry", "harness_type", "signal_harness", "harness_splice",
    "harness_layout_label", "harness_layout_connection_point", "harness_bundle", "harness_covering", "template",
    "parameter_set", "compile_mask", "blanket", "hyperlink", "file_header", "map_definer_list", "impl_params",
};
static_assert(std::size(kPaintRecordKindNames) == 52);

enum class PaintResourceUse : std::uint8_t { Image, PatternSource, PatternExport };
inline constexpr std::string_view kPaintResourceUseNames[] = {"image", "pattern_source", "pattern_export"};
enum class LineJoin : std::uint8_t { Miter, Bevel, Round, MiterOrBevel };
inline constexpr std::string_view kLineJoinNames[] = {"miter", "bevel", "round", "miter_or_bevel"};
enum class LineCap : std::uint8_t { Flat, Square, Round, Triangle };
inline constexpr std::string_view kLineCapNames[] = {"flat", "square", "round", "triangle"};
enum class DashStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
inline constexpr std::string_view kDashStyleNames[] = {"solid", "dash", "dot", "dash_dot", "dash_dot_dot", "custom"};
enum class PaintFillRule : std::uint8_t { Alternate, Winding };
inline constexpr std::string_view kPaintFillRuleNames[] = {"alternate", "winding"};
inline constexpr std::string_view kDashUnitsName = "stroke_width_multiple";

// The locator kinds, in the order of the locator variant.
inline constexpr std::string_view kLocatorKindNames[] = {"persisted_uid", "source_ordinal", "template_ordinal",
                                                         "synthetic",     "placement",      "extraction"};
// The command kinds, in the order of the command variant.
inline constexpr std::string_view kCommandKindNames[] = {
    "begin_group", "end_group",    "push_transform", "pop_transform", "push_clip", "pop_clip", "draw_lines",
    "draw_arc",    "draw_ellipse", "draw_polygons",  "draw_rounded_rectangle", "draw_text", "draw_image"};

// The name of a stored value; a value past its table has none (an empty view), which only a
// broken value can be.
template <class Enum, std::size_t N>
constexpr std::string_view wire_name_of(Enum value, const std::string_view (&names)[N]) {
  const auto index = static_cast<std::size_t>(value);
  return index < N ? names[index] : std::string_view();
}

constexpr std::string_view group_kind_wire_name(PaintGroupKind v) { return wire_name_of(v, kPaintGroupKindNames); }
constexpr std::string_view paint_pass_wire_name(PaintPass v) { return wire_name_of(v, kPaintPassNames); }
constexpr std::string_view record_kind_wire_name(PaintRecordKind v) { return wire_name_of(v, kPaintRecordKindNames); }
constexpr std::string_view group_role_wire_name(PaintSourceRole v) { return wire_name_of(v, kPaintSourceRoleNames); }
constexpr std::string_view source_kind_wire_name(PaintSourceKind v) { return wire_name_of(v, kPaintSourceKindNames); }
constexpr std::string_view profile_wire_name(PaintProfile v) { return wire_name_of(v, kPaintProfileNames); }
constexpr std::string_view resource_use_wire_name(PaintResourceUse v) {
  return wire_name_of(v, kPaintResourceUseNames);
}
constexpr std::string_view fill_rule_wire_name(PaintFillRule v) { return wire_name_of(v, kPaintFillRuleNames); }
constexpr std::string_view line_cap_wire_name(LineCap v) { return wire_name_of(v, kLineCapNames); }
constexpr std::string_view line_join_wire_name(LineJoin v) { return wire_name_of(v, kLineJoinNames); }
constexpr std::string_view dash_style_wire_name(DashStyle v) { return wire_name_of(v, kDashStyleNames); }

constexpr MeasuredWireName measured_record_kind_name(PaintRecordKind v) {
  return measured_wire_name(record_kind_wire_name(v));
}
constexpr MeasuredWireName measured_group_role_name(PaintSourceRole v) {
  return measured_wire_name(group_role_wire_name(v));
}
constexpr MeasuredWireName measured_line_cap_name(LineCap v) { return measured_wire_name(line_cap_wire_name(v)); }
constexpr MeasuredWireName measured_line_join_name(LineJoin v) { return measured_wire_name(line_join_wire_name(v)); }
constexpr MeasuredWireName measured_dash_style_name(DashStyle v) {
  return measured_wire_name(dash_style_wire_name(v));
}

}  // namespace norvex::schematic::paint_ir
