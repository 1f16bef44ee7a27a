#pragma once

// What the port, harness and sheet symbol painters ask of a mixed sheet's contacts: which kind
// of connection an end is linked to, its harness colour, and whether an object or its whole
// link lies inside given rectangles. Read-only; every query starts from an owner, normally the
// `physical_owner` of one of the object's ends.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"

namespace norvex::schematic::source_contacts {

// A rectangle of contact units; a point is inside when strictly between both pairs.
struct ContactRect {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool holds(std::int64_t x, std::int64_t y) const { return x0 < x && x < x1 && y0 < y && y < y1; }
};

// Every query looks connections up through the lookups `index_mixed_links` built (InvalidSource
// "native connection index differs" when they do not match the tables).
//
// The first connection in table order whose path owner is the owner; InvalidSource "native
// linked connection is absent" without one.
SourceRenderResult<const ContactConnection*> find_linked_connection(const MixedContacts& mixed,
                                                                    const ContactOwner& owner);
// The connection indexes of the link holding the owner's connection.
SourceRenderResult<std::span<const std::uint64_t>> connection_link_of(const MixedContacts& mixed,
                                                                      const ContactOwner& owner);
// 0 wire, 1 bus, 2 harness.
SourceRenderResult<std::uint8_t> linked_connection_kind(const MixedContacts& mixed, const ContactOwner& owner);
// The Color of the signal harness the owner is, if it is one.
SourceRenderResult<std::optional<std::uint32_t>> linked_harness_source(const MixedContacts& mixed,
                                                                       const SourceDocument& document,
                                                                       const ContactOwner& owner);
SourceRenderResult<bool> linked_connections_within_rects(const MixedContacts& mixed, const ContactOwner& owner,
                                                         std::span<const ContactRect> rects);
// The one harness type text of the harness connectors attached to the owner's link, outside
// the rectangles; nothing when none has one. Two connectors of different types are refused with
// the second's slot ("unqualified_native_harness_type_comparator").
SourceRenderResult<std::optional<std::string_view>> common_linked_harness_type(const MixedContacts& mixed,
                                                                               const SourceDocument& document,
                                                                               const ContactOwner& owner,
                                                                               std::span<const PartEndpoint> ends,
                                                                               std::span<const ContactRect> rects);
// Whether the link of a port end (owner) reaches the aggregate side (`aggregate`: a bus or
// harness) or the scalar side (a wire). With a real connection in the link only the end's own
// connection counts; a link of direct joins asks its net labels and its other ends.
SourceRenderResult<bool> link_reaches_side(const MixedContacts& mixed, const SourceDocument& document,
                                           const ContactOwner& owner, Slot port_slot, bool aggregate,
                                           std::span<const PartEndpoint> ends, const LabelSections& slot_contacts,
                                           std::span<const ContactRect> rects);
SourceRenderResult<bool> part_inside_rects(const sch::SchRecord* record, Slot slot, std::span<const PartEndpoint> ends,
                                           std::span<const ContactRect> rects);

}  // namespace norvex::schematic::source_contacts
