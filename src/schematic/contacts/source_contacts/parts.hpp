#pragma once

// The part ends of a sheet (pin hotspots, power ports, the two ends of ports), what each is
// attached to, and the shared readers the analysis and the painters take points from.

#include <cstdint>
#include <utility>
#include <vector>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/contacts/source_contacts/connection.hpp"
#include "schematic/contacts/source_contacts/storage.hpp"
#include "schematic/source/source_document/source_document.hpp"

namespace norvex::schematic::source_contacts {

using source_document::Slot;
using source_document::SourceDocument;

// One electrical end. Kinds 0 component pin, 1 power port, 2 port end; on mixed sheets also
// 3 sheet entry, 4 harness entry, 5 harness connector, 6 bus entry end.
struct PartEndpoint {
  std::uint8_t kind = 0;
  std::uint8_t port_end = 0;
  Slot slot = 0;
  ContactOwner physical_owner;
  Slot owner_slot = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool hidden = false;

  ContactIdentity identity() const { return ContactIdentity{kind, port_end, slot, 0, 0, 0}; }
};

struct PartEndpointRange {
  Slot part_slot = 0;
  std::uint64_t first = 0;
  std::uint64_t end = 0;
};

struct WireSegments {
  Slot wire_slot = 0;
  std::vector<ContactSegment> segments;
};

// One part end on which two or more wires end: every (wire, vertex) pair there, in wire slot
// order.
struct SharedWireEnd {
  ContactIdentity end;
  std::vector<std::pair<Slot, std::uint64_t>> wires;
  Slot first_wire() const { return wires.at(0).first; }
  std::uint64_t first_vertex() const { return wires.at(0).second; }
  Slot second_wire() const { return wires.at(1).first; }
  std::uint64_t second_vertex() const { return wires.at(1).second; }
};

struct PartContactTopology {
  std::vector<PartEndpoint> endpoints;
  std::vector<PartEndpointRange> ranges;
  std::vector<WireSegments> wire_segments;
  std::vector<ContactPath> junction_paths;
  std::vector<SharedWireEnd> shared_wire_ends;
};

// Location plus PinLength along the orientation (0 +x, 1 +y, 2 -x, 3 -y), wrapping.
NativeIntPoint pin_hotspot(const sch::Pin& pin);
// A Port's two ends: horizontal (Style below 4) (X + W, Y) then (X, Y); vertical (X, Y) then
// (X, Y + W).
std::pair<NativeIntPoint, NativeIntPoint> port_end_points(const sch::PortRecord& port);
// The stored scalars first, then no auto-size, harness type or object definition.
SourceRenderResult<void> check_port_contact_support(Slot slot, const sch::SchRecord& port);
// Whether a pin record belongs to the part and display mode its component shows.
bool pin_in_shown_part(const sch::ComponentRecord& component, const sch::SchRecord& pin);
// Admitted, not a template member and not left out of the contacts; every slot counts without
// a document.
bool record_in_scope(const SourceDocument* document, Slot slot);

}  // namespace norvex::schematic::source_contacts
