/*
 * Walks from one record to its electrical hotspots and feeds each point to the caller's draw
 * operation. The four public painters are thin entries to two walks: visit chooses by record kind
 * and recurses into components and templates, while child_parameters handles only the parameters
 * below a record. Both end in hotspot_step, the one place that draws and advances the counter. The
 * caller must carry that counter from record to record for the limit to span a page. The first
 * error stops the walk, but points already drawn stay drawn and counted.
 */
#include "schematic/contacts/source_contacts/hotspots.hpp"

#include "sch/components/component_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/connectivity_records.hpp"
#include "sch/primitives/no_erc_record.hpp"
#include "sch/primitives/parameter_records.hpp"
#include "sch/primitives/port_records.hpp"
#include "sch/primitives/wire_records.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/contacts/source_contacts/parts.hpp"

namespace norvex::schematic::source_contacts {

namespace {

using V = sch::SchRecordVariant;


// Children are checked as they are reached, so a child of another kind fails the call even after
// earlier parameters were drawn. Hidden and auto-positioned parameters are passed over without
// using up the counter.
SourceRenderResult<void> child_parameters(const SourceDocument& document, Slot slot, std::int32_t& counter,
                                          const HotspotDraw& draw) {
  for (Slot child : document.index.children_of(slot)) {
    const auto* parameter = document.record(child) ? document.record(child)->get_if<V::Parameter>() : nullptr;
    if (parameter == nullptr) return std::unexpected(contact_invalid("contact hotspot child differs"));
    if (parameter->is_hidden.value || parameter->auto_position.value) continue;
    if (auto ok = hotspot_step(counter, native_int_point(parameter->graphical.location), draw); !ok) return ok;
  }
  return {};
}

SourceRenderResult<void> visit(const SourceDocument& document, Slot slot, std::int32_t& counter,
                               const HotspotDraw& draw) {
  const sch::SchRecord* record = document.record(slot);
  if (record == nullptr) return std::unexpected(contact_invalid("contact hotspot owner differs"));
  auto at = [&](const sch::SchPoint& p) { return hotspot_step(counter, native_int_point(p), draw); };
  switch (record->variant()) {
    case V::Component: {
      const auto* component = record->get_if<V::Component>();
      const std::int64_t mode = component->extras().display_mode.value;
      bool visited = false;
      for (Slot child : document.index.children_of(slot)) {
        const sch::SchRecord* c = document.record(child);
        const auto* pin = c ? c->get_if<V::Pin>() : nullptr;
        if (pin == nullptr || pin->is_hidden.value) continue;
        // A pin without an owner part id counts as part 0, so it is left out whenever the current
        // part is any other number.
        if (c->common().owner_part_id().value_or(0) != component->current_part_id.value) continue;
        const auto pin_mode = c->common().owner_part_display_mode();
        // A pin with no display mode or mode 0 belongs to every mode, and a component mode of -1
        // accepts every pin. With component mode 1, a pin of mode 2 is skipped and one of mode 0
        // is kept.
        if (pin_mode && *pin_mode != 0 && mode != -1 && *pin_mode != mode) continue;
        visited = true;
        if (auto ok = visit(document, child, counter, draw); !ok) return ok;
      }
      // The component's own location stands in only when no pin passed the filters. A pin that
      // passed suppresses it even if the counter had already reached the limit and nothing was
      // drawn.
      if (visited) return {};
      return at(component->graphical.location);
    }
    case V::Pin: {
      // Parameters come before the pin's own hotspot, and this order decides who gets the last
      // places: at counter 15999 one eligible parameter is drawn and the pin itself is not.
      if (auto ok = child_parameters(document, slot, counter, draw); !ok) return ok;
      return hotspot_step(counter, pin_hotspot(*record->get_if<V::Pin>()), draw);
    }
    case V::PowerPort: return at(record->get_if<V::PowerPort>()->graphical.location);
    case V::NetLabel: return at(record->get_if<V::NetLabel>()->graphical.location);
    case V::Port: {
      // Support is checked before the end points are computed, so an unsupported port returns its
      // error with neither end drawn.
      if (auto ok = check_port_contact_support(slot, *record); !ok) return ok;
      const auto ends = port_end_points(*record->get_if<V::Port>());
      // The Location first, then the far end.
      const bool horizontal = record->get_if<V::Port>()->style.value < 4;
      // The pair's order does not follow the Location, so it is swapped for styles below 4: style
      // 3 draws second then first, style 4 draws first then second.
      if (auto ok = hotspot_step(counter, horizontal ? ends.second : ends.first, draw); !ok) return ok;
      return hotspot_step(counter, horizontal ? ends.first : ends.second, draw);
    }
    case V::NoErc: {
      if (auto ok = child_parameters(document, slot, counter, draw); !ok) return ok;
      return at(record->get_if<V::NoErc>()->graphical.location);
    }
    case V::ParameterSet: {
      if (auto ok = child_parameters(document, slot, counter, draw); !ok) return ok;
      return at(record->get_if<V::ParameterSet>()->graphical.location);
    }
    case V::Wire:
      // Each stored vertex is a step of its own, so repeated vertices are drawn and counted again.
      for (const auto& vertex : record->get_if<V::Wire>()->vertices) {
        if (auto ok = at(vertex); !ok) return ok;
      }
      return {};
    case V::Junction: {
      const auto* junction = record->get_if<V::Junction>();
      // An unlocked junction succeeds without a point.
      return junction->locked.value ? at(junction->graphical.location) : SourceRenderResult<void>{};
    }
    case V::Designator:
    case V::Parameter: {
      const auto* parameter = record->variant() == V::Designator ? record->get_if<V::Designator>()
                                                                 : record->get_if<V::Parameter>();
      // Only auto-positioning excludes a record visited directly; the hidden flag is not consulted
      // here, unlike in child_parameters.
      return parameter->auto_position.value ? SourceRenderResult<void>{} : at(parameter->graphical.location);
    }
    case V::Template: {
      const auto& children = document.index.children_of(slot);
      // All children are checked before any is visited, so a template with an unsupported child is
      // refused before anything of it is drawn. A child without a record takes the Sheet kind as a
      // placeholder and is refused too.
      for (Slot child : children) {
        const sch::SchRecord* c = document.record(child);
        const V v = c ? c->variant() : V::Sheet;
        if (c == nullptr || (v != V::Component && v != V::Label && v != V::Polyline && v != V::TextFrame &&
                             v != V::Image)) {
          return std::unexpected(SourceRenderError{
              SourceRenderError::UnsupportedAppearance{slot, "unqualified_native_template_hotspot_child"}});
        }
      }
      for (Slot child : children) {
        if (auto ok = visit(document, child, counter, draw); !ok) return ok;
      }
      return {};
    }
    // These kinds have no hotspot and succeed, which lets a template hold labels or images beside
    // its components. A kind named in no case, such as Sheet, is an error instead.
    case V::IeeeSymbol: case V::Label: case V::Bezier: case V::Polyline: case V::Polygon: case V::Ellipse:
    case V::PieChart: case V::RoundRectangle: case V::EllipticalArc: case V::Arc: case V::Line: case V::Rectangle:
    case V::TextFrame: case V::Image: case V::ImplementationList: case V::Implementation: case V::MapDefinerList:
    case V::MapDefiner: case V::ImplParams: case V::Note: case V::CompileMask: case V::Blanket:
      return {};
    default: return std::unexpected(contact_invalid("contact hotspot owner differs"));
  }
}

}  // namespace

// The counter rises only after a successful draw, so a failed one uses no place. At 15999 the
// point is drawn and the counter becomes 16000; from then on draw is not called and the step still
// succeeds.
SourceRenderResult<void> hotspot_step(std::int32_t& counter, NativeIntPoint point, const HotspotDraw& draw) {
  if (counter >= kHotspotDrawLimit) return {};
  if (auto ok = draw(point); !ok) return ok;
  ++counter;
  return {};
}

// Junction dots and markers share the same walk; the difference lies entirely in the draw
// operation passed in.
SourceRenderResult<void> paint_child_junctions(const SourceDocument& document, Slot slot, std::int32_t& counter,
                                               const HotspotDraw& draw) {
  return child_parameters(document, slot, counter, draw);
}

SourceRenderResult<void> paint_child_hotspot_markers(const SourceDocument& document, Slot slot, std::int32_t& counter,
                                                     const HotspotDraw& draw) {
  return child_parameters(document, slot, counter, draw);
}

// Starts at the record itself, so its own points are included, not just those of its child
// parameters.
SourceRenderResult<void> paint_hotspot_junctions(const SourceDocument& document, Slot slot, std::int32_t& counter,
                                                 const HotspotDraw& draw) {
  return visit(document, slot, counter, draw);
}

SourceRenderResult<void> paint_hotspot_markers(const SourceDocument& document, Slot slot, std::int32_t& counter,
                                               const HotspotDraw& draw) {
  return visit(document, slot, counter, draw);
}

}  // namespace norvex::schematic::source_contacts
