/*
 * Walks an object's hotspots and paints a marker or the due junction dots at each one. There are
 * two routes: paint_slot_junctions and paint_contact_junctions let the contact analysis enumerate
 * the points, while paint_mixed_hotspots takes them from the object's own record. Both hand each
 * point to a small draw callback, and the dot callback ends in paint_contact_dots_at, which looks
 * the point up in the view's contact maps. Where markers are drawn, they come in a full pass of
 * their own before the dots. Errors are returned at once, so whatever was painted before one stays
 * in the sink.
 */
#include "schematic/contact_painters/source_junction_steps/junction_steps.hpp"

#include <functional>
#include <utility>

#include "sch/components/signal_harness.hpp"
#include "sch/components/text_item_record.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/typed_record/sch_record.hpp"
#include "schematic/paint_sink/accounting/render_refusals.hpp"
#include "schematic/contacts/source_contacts/hotspots.hpp"
#include "schematic/contacts/source_contacts/source_contacts.hpp"
#include "schematic/painters/source_harness_import/harness_connectors.hpp"
#include "schematic/contact_painters/source_junction_native/native_junction.hpp"
#include "schematic/source/source_parameter_context/hotspot_marker.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {

namespace {

using V = sch::SchRecordVariant;
using source_contacts::HotspotDraw;

// The contact analysis must have been made for this very record list.
SourceRenderResult<const source_contacts::SourceContacts*> page_contacts(const SourceDocument& document,
                                                                         const SourceView& view) {
  // The order of the tests matters: null is ruled out before the fields are read, and the root
  // slot is checked against the size of owners before it is used as an index. The root itself must
  // have no owner. The returned pointer is borrowed from the view.
  const source_contacts::SourceContacts* contacts = view.contacts;
  if (contacts == nullptr || contacts->record_count != document.slot_count() ||
      contacts->root_slot >= document.owners.size() || document.owners[contacts->root_slot].present) {
    return refuse_invalid_source("contact source inventory differs");
  }
  return contacts;
}

// The entry is returned by value in the form the dot painter takes; a point missing from the map
// gives nullopt, not an entry with a zero count.
std::optional<JunctionEntry> entry_of(const source_contacts::JunctionMap& map, NativeIntPoint point) {
  const auto found = map.find(source_contacts::ContactPoint{point.x, point.y});
  if (found == map.end()) return std::nullopt;
  return JunctionEntry{found->second.max_width, found->second.count, static_cast<std::uint8_t>(found->second.manual)};
}

// Each draw through a fresh counter: at most 16000 points per visit.
struct Visit {
  std::int32_t counter = 0;
};

// The callback keeps references to the view, style and sink, so it must be used up before the
// caller's arguments go away. Only the slot is copied.
HotspotDraw dot_draw(Slot slot, const SourceView& view, const JunctionStyle& style, PaintSink& sink) {
  return [slot, &view, &style, &sink](NativeIntPoint point) { return paint_contact_dots_at(slot, view, point, style, sink); };
}
HotspotDraw marker_draw(Slot slot, const SourceView& view, PaintSink& sink) {
  return [slot, &view, &sink](NativeIntPoint point) {
    return source_parameter_context::emit_hotspot_marker(slot, point, view, sink);
  };
}

// The hotspots of an object the contact analysis leaves to its painter, in order.
SourceRenderResult<void> visit_mixed_hotspots(const SourceDocument& document, Slot slot, const HotspotDraw& draw) {
  // One counter runs through all the points of the object, so a harness connector's entries, type
  // and connection point share a single limit.
  Visit visit;
  const auto step = [&](NativeIntPoint point) { return source_contacts::hotspot_step(visit.counter, point, draw); };
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr) return refuse_invalid_source("native mixed hotspot source differs");
  const auto vertices = [&](const sch::VertexList& list) -> SourceRenderResult<void> {
    for (const auto& vertex : list) {
      if (auto ok = step(native_int_point(vertex)); !ok) return ok;
    }
    return {};
  };
  // A type label that is placed automatically has no hotspot of its own and counts as success.
  const auto type_hotspot = [&](const sch::TextItemRecord& type) -> SourceRenderResult<void> {
    if (type.auto_position.value) return {};
    return step(native_int_point(type.location));
  };
  switch (record->variant()) {
    case V::Bus: return vertices(record->get_if<V::Bus>()->vertices);
    case V::SignalHarness: return vertices(record->get_if<V::SignalHarness>()->vertices);
    // A bus entry has two hotspots, its location first and then the opposite corner.
    case V::BusEntry: {
      const auto* entry = record->get_if<V::BusEntry>();
      if (auto ok = step(native_int_point(entry->graphical.location)); !ok) return ok;
      return step(native_int_point(entry->corner));
    }
    case V::HarnessEntry: {
      auto placement = native_harness_entry_owner(slot, document);
      if (!placement) return platform::forward_error(placement);
      return step({placement->x, placement->y});
    }
    case V::HarnessType: return type_hotspot(*record->get_if<V::HarnessType>());
    case V::HarnessConnector: {
      // Connector and type are both resolved before the first point is drawn, so a failure in
      // either leaves nothing from this pass.
      auto connector = native_harness_connector_at(slot, document);
      if (!connector) return platform::forward_error(connector);
      auto type = native_harness_type_of(slot, document);
      if (!type) return platform::forward_error(type);
      for (const Slot child : document.index.children_of(slot)) {
        // The type is a child of the connector too, but it is not an entry and has its own step
        // below. Any other child must resolve as an entry, or the whole visit fails.
        if (child == type->slot) continue;
        auto placement = native_harness_entry_owner(child, document);
        if (!placement) return platform::forward_error(placement);
        if (auto ok = step({placement->x, placement->y}); !ok) return ok;
      }
      // A connector may have no type record, and a hidden type gets no point; the connection point
      // is still handled last in both cases.
      if (type->record != nullptr && !type->record->is_hidden.value) {
        if (auto ok = type_hotspot(*type->record); !ok) return ok;
      }
      return step({connector->connection_x, connector->connection_y});
    }
    default: return refuse_invalid_source("native mixed hotspot source differs");
  }
}

}  // namespace

// The minimum bus radius and draw_hotspots keep their defaults, so the overloads that build their
// settings here never draw markers.
PageJunctionSettings page_junction_settings(const SourceDocument&) {
  PageJunctionSettings settings;
  settings.style.wire_dot_color = kJunctionDotColor;
  settings.style.bus_dot_color = kJunctionDotColor;
  settings.style.minimum_wire_dot_radius = kMinimumWireDotRadius;
  settings.style.wire_dots_shown = true;
  settings.style.bus_dots_shown = true;
  return settings;
}

SourceRenderResult<void> paint_contact_dots_at(Slot slot, const SourceView& view, NativeIntPoint point,
                                               const JunctionStyle& style, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  // No document is at hand here to compare the analysis with, so only its presence is tested;
  // page_contacts makes the full check.
  if (view.contacts == nullptr) return refuse_invalid_source("contact source inventory differs");
  const std::optional<JunctionEntry> wire = entry_of(view.contacts->junction_sites, point);
  const std::optional<JunctionEntry> bus = entry_of(view.contacts->middle_contacts, point);
  // The pointers refer to the two local optionals, which outlive the call. A null pointer means
  // that the layer has no entry at this point.
  return paint_junction_entries(slot, view.frame, point, wire ? &*wire : nullptr, bus ? &*bus : nullptr, style, sink);
}

SourceRenderResult<void> paint_slot_junctions(const SourceDocument& document, Slot slot, const SourceView& view,
                                              const PageJunctionSettings& settings, PaintSink& sink) {
  if (auto admitted = admit_view(view); !admitted) return admitted;
  auto contacts = page_contacts(document, view);
  if (!contacts) return platform::forward_error(contacts);
  const auto& members = (*contacts)->admission_copy;
  // Only members marked 1 get dots; any other value ends in success with nothing drawn. Without a
  // member list, or with a slot beyond its end, the object is painted.
  if (members && slot < members->size() && (*members)[slot] != 1) return {};
  Visit visit;
  return source_contacts::paint_hotspot_junctions(document, slot, visit.counter,
                                                  dot_draw(slot, view, settings.style, sink));
}

SourceRenderResult<void> paint_contact_junctions(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 const PageJunctionSettings& settings, PaintSink& sink) {
  if (!settings.draw_hotspots) return paint_slot_junctions(document, slot, view, settings, sink);
  auto contacts = page_contacts(document, view);
  if (!contacts) return platform::forward_error(contacts);
  const auto& members = (*contacts)->admission_copy;
  // Here only 0 skips the markers, a looser test than the one for dots. With markers on, a member
  // value of 0 draws nothing, 1 draws markers and dots, and 2 would draw markers alone.
  if (members && slot < members->size() && (*members)[slot] == 0) {
    return paint_slot_junctions(document, slot, view, settings, sink);
  }
  // This counter serves the markers only; paint_slot_junctions starts another, so markers do not
  // use up the limit for dots.
  Visit visit;
  if (auto marked = source_contacts::paint_hotspot_markers(document, slot, visit.counter, marker_draw(slot, view, sink));
      !marked) {
    return marked;
  }
  return paint_slot_junctions(document, slot, view, settings, sink);
}

SourceRenderResult<void> paint_mixed_hotspots(const SourceDocument& document, Slot slot, const SourceView& view,
                                              bool draw_markers, const PageJunctionSettings& settings,
                                              PaintSink& sink) {
  // Both the caller and the page must ask for markers. The object is then walked twice, each time
  // with a new counter, so that every dot is painted after the last marker.
  if (draw_markers && settings.draw_hotspots) {
    if (auto marked = visit_mixed_hotspots(document, slot, marker_draw(slot, view, sink)); !marked) return marked;
  }
  return visit_mixed_hotspots(document, slot, dot_draw(slot, view, settings.style, sink));
}

SourceRenderResult<void> paint_slot_junctions(const SourceDocument& document, Slot slot, const SourceView& view,
                                              PaintSink& sink) {
  // The temporary settings live until this call returns, which is long enough for the callbacks
  // that refer to their style.
  return paint_slot_junctions(document, slot, view, page_junction_settings(document), sink);
}
SourceRenderResult<void> paint_contact_junctions(const SourceDocument& document, Slot slot, const SourceView& view,
                                                 PaintSink& sink) {
  return paint_contact_junctions(document, slot, view, page_junction_settings(document), sink);
}
SourceRenderResult<void> paint_mixed_hotspots(const SourceDocument& document, Slot slot, const SourceView& view,
                                              bool draw_markers, PaintSink& sink) {
  return paint_mixed_hotspots(document, slot, view, draw_markers, page_junction_settings(document), sink);
}

}  // namespace norvex::schematic
