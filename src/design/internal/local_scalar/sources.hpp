#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/connectivity/index.hpp"
#include "design/internal/netlist/union_find.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/schdoc/object_handle.hpp"

namespace norvex::design::internal::local_scalar {

// The scalar sources of one schematic sheet: its components and pins, wires, junctions, port
// segments, named items and compile masks, as the local scalar compile joins them into the
// sheet's nets. Texts are owned copies; coordinates are the stored whole units and fractions.

using connectivity::ConnectivityWire;
using connectivity::WireSegment;
using netlist::ConnectivityPoint;

inline constexpr std::string_view kExtractPhase = "local_scalar_extract";

// A point as a record stores it.
inline ConnectivityPoint stored_point(const sch::SchPoint& point) {
  return {point.x.whole, point.y.whole, point.x.fraction, point.y.fraction};
}

// A point given in mils, as a record's vertex list holds it.
inline ConnectivityPoint point_from_mils(double x, double y) {
  const sch::SchCoord cx = sch::coord_from_mils(x);
  const sch::SchCoord cy = sch::coord_from_mils(y);
  return {cx.whole, cy.whole, cx.fraction, cy.fraction};
}

// A pin as the owner scan of its component finds it.
struct RawPin {
  std::string uid;
  std::string name;
  std::string designator;
  std::int64_t owner_part_id = 0;
  std::int64_t owner_part_display_mode = 0;
  ConnectivityPoint connection_point;
};

struct LocalComponent {
  std::string designator;
  std::string comment;
  std::string display_value;
  std::string footprint;
  std::string library_ref;
  std::string source_library_name;
  std::string description;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string design_item_id;
  std::string uid;
  std::vector<RawPin> raw_pins;
  std::int64_t component_kind = 0;
  std::uint64_t source_object_id = 0;
  ConnectivityPoint location;
  std::int64_t part_count = 0;
  std::int64_t implemented_part_count = 0;
  std::int64_t current_part_id = 0;
  std::int64_t all_pin_count = 0;
  std::int64_t display_mode = 0;
  std::int64_t display_mode_count = 0;
  bool excluded_kind = false;
  // Copied into the naming record of a net named after one of the component's pins.
  bool single_occurrence_naming = false;
  bool no_channel_format = false;
  bool electrical = true;
};

struct LocalPin {
  std::string designator;
  std::string name;
  std::string uid;
  std::string hidden_net_name;
  std::uint64_t component = 0;  // position in `components`
  std::uint64_t source_object_id = 0;
  std::int64_t owner_part_id = 0;
  std::int64_t owner_part_display_mode = 0;
  ConnectivityPoint location;
  ConnectivityPoint connection_point;
  std::uint32_t electrical_type = 0;
  bool hidden = false;
};

// The kinds of named items, with the names their rows and endpoints carry.
enum class NamedItemKind : std::uint8_t {
  NetLabel = 0,
  PowerPort = 1,
  CrossSheetConnector = 2,
  Port = 3,
  SheetEntry = 4
};
inline constexpr std::array<std::string_view, 5> kNamedItemKindNames = {"net_label", "power_port", "offsheet_connector",
                                                                        "port", "sheet_entry"};
inline std::string_view kind_name(NamedItemKind kind) { return kNamedItemKindNames[static_cast<std::size_t>(kind)]; }

// A source that names the net it stands on at one point.
struct NamedItem {
  std::string name;
  std::string element_id;
  std::string object_id;
  std::string source_occurrence;
  std::string parent_sheet_symbol;
  std::vector<ConnectivityPoint> points;  // a port's outline
  ConnectivityPoint anchor;
  std::uint64_t source_object_id = 0;
  bool virtual_item = false;  // joins no geometry
  NamedItemKind kind = NamedItemKind::NetLabel;
};

// A wire segment inferred from a port, and the named item of that port.
struct PortSegment {
  WireSegment segment;
  std::uint64_t named_item = 0;
};

// A compile mask: what lies strictly inside it takes no part in the compile. Composed
// coordinates.
struct CompileMaskRect {
  __int128 min_x = 0;
  __int128 min_y = 0;
  __int128 max_x = 0;
  __int128 max_y = 0;
  bool strictly_contains(const ConnectivityPoint& point) const {
    const __int128 x = netlist::composed_x(point);
    const __int128 y = netlist::composed_y(point);
    return min_x < x && x < max_x && min_y < y && y < max_y;
  }
};

struct LocalScalarSources {
  std::string source_sheet;  // the document's identity
  std::vector<LocalComponent> components;
  std::vector<LocalPin> pins;
  std::vector<sch::schdoc::ObjectHandle> pin_source_handles;
  std::vector<ConnectivityWire> wires;
  std::vector<ConnectivityPoint> junctions;
  std::vector<PortSegment> port_segments;
  std::vector<NamedItem> named_items;
  std::vector<CompileMaskRect> compile_masks;
  std::uint64_t sheet_unit_class = 0;
};

// The geometric tolerance of a sheet, in fraction units: 20000 for the sheet unit classes 1,
// 3, 5 and 7, exact coincidence otherwise.
inline std::int64_t sheet_tolerance(std::uint64_t sheet_unit_class) {
  return sheet_unit_class == 1 || sheet_unit_class == 3 || sheet_unit_class == 5 || sheet_unit_class == 7 ? 20000 : 0;
}

}  // namespace norvex::design::internal::local_scalar
