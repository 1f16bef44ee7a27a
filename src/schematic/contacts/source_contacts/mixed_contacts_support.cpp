/*
 * Answers questions about an end from its record, and about a point from a connection's vertices.
 * The first two functions choose the record type by the same kind numbers, but a mismatch is an
 * error when the text is asked for and a plain false when the harness side is. The last two share
 * one notion of a corner, a vertex whose on_segment is 0, and the endpoint test falls back on the
 * path test when inside points are allowed.
 */
#include "schematic/contacts/source_contacts/mixed_contacts.hpp"

#include "sch/components/harness_entry.hpp"
#include "sch/components/sheet_entry_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/port_records.hpp"

namespace norvex::schematic::source_contacts {

namespace {
using V = sch::SchRecordVariant;
}  // namespace

// The text comes back as a view, not a copy, so it must not outlive the record's own text.
SourceRenderResult<std::string_view> contact_source_text(const SourceDocument& document, std::uint8_t kind, Slot slot) {
  const sch::SchRecord* r = document.record(slot);
  const auto differs = [] { return std::unexpected(contact_invalid("native mixed pin source kind differs")); };
  // Answered before the null test, because an end of this kind needs no record at its slot.
  if (kind == 7) return std::string_view{};
  if (r == nullptr) return differs();
  switch (kind) {
    case 0:
      if (const auto* pin = r->get_if<V::Pin>()) return pin->name.value.view();
      return differs();
    case 1:
      if (const auto* power = r->get_if<V::PowerPort>()) return power->text.value.view();
      return differs();
    case 2:
      if (const auto* port = r->get_if<V::Port>()) return port->name.value.view();
      return differs();
    case 3:
      if (const auto* entry = r->get_if<V::SheetEntry>()) return entry->name.value.view();
      return differs();
    case 4:
      if (const auto* entry = r->get_if<V::HarnessEntry>()) return entry->name.value.view();
      return differs();
    case 5:
      if (r->get_if<V::HarnessConnector>() == nullptr) return differs();
      return std::string_view{};
    case 6:
      if (r->get_if<V::BusEntry>() == nullptr) return differs();
      return std::string_view{};
    default: return differs();
  }
}

// A harness entry (tag 4) falls to the default and is not on the harness side.
bool endpoint_is_harness_side(const SourceDocument& document, std::uint8_t tag, Slot slot) {
  const sch::SchRecord* r = document.record(slot);
  if (r == nullptr) return false;
  switch (tag) {
    case 5: return r->get_if<V::HarnessConnector>() != nullptr;
    case 3: {
      const auto* entry = r->get_if<V::SheetEntry>();
      return entry != nullptr && !entry->harness_type.value.view().empty();
    }
    case 2: {
      const auto* port = r->get_if<V::Port>();
      return port != nullptr && !port->harness_type.value.view().empty();
    }
    default: return false;
  }
}

SourceRenderResult<bool> point_on_connection_path(const ContactConnection& connection, std::int64_t x,
                                                  std::int64_t y) {
  if (connection.closed) return false;
  const ContactVertex* previous = nullptr;
  for (const ContactVertex& v : connection.path.vertices.items) {
    // Skipped vertices leave `previous` at the last corner, so a piece runs from corner to corner.
    // With corners (0,0) and (10,0) and a skipped vertex at (4,0), the point (7,0) is tested
    // against the whole run from 0 to 10. A path with fewer than two corners has no piece and
    // gives false.
    if (v.on_segment != 0) continue;
    if (previous != nullptr) {
      auto on = native_point_on_segment(x, y, previous->x, previous->y, v.x, v.y, 0);
      if (!on) return on;
      if (*on) return true;
    }
    previous = &v;
  }
  return false;
}

SourceRenderResult<bool> endpoint_on_connection(const ContactConnection& connection, std::int64_t x, std::int64_t y,
                                                bool allow_inside) {
  // Corners are compared exactly and before `closed` is looked at, so this is the one way a closed
  // connection can match.
  for (const ContactVertex& v : connection.path.vertices.items) {
    if (v.on_segment == 0 && v.x == x && v.y == y) return true;
  }
  if (!allow_inside || connection.closed) return false;
  return point_on_connection_path(connection, x, y);
}

}  // namespace norvex::schematic::source_contacts
