/*
 * Works out, from single records and without keeping any state, where pins and ports make contact
 * and which records take part. Positions and lengths are converted to native integers before any
 * arithmetic, so ends can be compared exactly. Ports are also checked for support, and pins are
 * filtered by what their component currently shows.
 */
#include "schematic/contacts/source_contacts/parts.hpp"

#include "sch/components/component_record.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/port_records.hpp"
#include "schematic/contacts/source_contacts/port_scalar_witness.hpp"

namespace norvex::schematic::source_contacts {

// With a converted location of (100, 50) and length 30, orientation 2 gives (70, 50); any value
// other than 0 to 2 is treated as -y.
NativeIntPoint pin_hotspot(const sch::Pin& pin) {
  const NativeIntPoint at = native_int_point(pin.location.value);
  const std::int32_t length = native_coordinate(pin.pin_length.value);
  switch (pin.orientation.value) {
    case 0: return {wrapping_add_i32(at.x, length), at.y};
    case 1: return {at.x, wrapping_add_i32(at.y, length)};
    case 2: return {wrapping_sub_i32(at.x, length), at.y};
    default: return {at.x, wrapping_sub_i32(at.y, length)};
  }
}

// At (100, 50) with width 40, style 0 gives (140, 50) then (100, 50), while style 4 gives (100,
// 50) then (100, 90).
std::pair<NativeIntPoint, NativeIntPoint> port_end_points(const sch::PortRecord& port) {
  const NativeIntPoint at = native_int_point(port.graphical.location);
  const std::int32_t width = native_coordinate(port.width.value.whole, port.width.value.fraction);
  if (port.style.value < 4) return {{wrapping_add_i32(at.x, width), at.y}, at};
  return {at, {at.x, wrapping_add_i32(at.y, width)}};
}

SourceRenderResult<void> check_port_contact_support(Slot slot, const sch::SchRecord& record) {
  if (auto ok = read_port_original_scalars(slot, record); !ok) {
    return std::unexpected(source_document::to_source_render_error(std::move(ok.error())));
  }
  // Dereferenced below without a null test, so callers must pass a Port record.
  const auto* port = record.get_if<sch::SchRecordVariant::Port>();
  // A port that sizes itself to its name keeps its stored ends: it grows away from the end that
  // is connected, so its contacts stand where the stored width puts them.
  if (!port->harness_type.value.view().empty() || !port->object_definition_id.value.view().empty()) {
    // The refusal names the port's own slot, which lets `leave_out_unproven_objects` drop just
    // this port.
    return std::unexpected(SourceRenderError{SourceRenderError::UnsupportedAppearance{
        slot, "unqualified_native_port_custom_autosize_harness_context"}});
  }
  return {};
}

bool record_in_scope(const SourceDocument* document, Slot slot) {
  if (document == nullptr) return true;
  return document->is_admitted(slot) && !document->is_template_member(slot) &&
         !document->has_refusal_mark(slot, SourceDocument::kOutOfContacts);
}

}  // namespace norvex::schematic::source_contacts

namespace norvex::schematic::source_contacts {

// Part 0 or no part means shared by all parts: with part 2 current, pins of 0 and 2 pass. Display
// modes are compared only when the component has several, a missing one counting as 0.
bool pin_in_shown_part(const sch::ComponentRecord& component, const sch::SchRecord& pin) {
  const std::int16_t part = pin.common().owner_part_id().value_or(0);
  if (part != 0 && part != component.current_part_id.value) return false;
  return component.display_mode_count.value <= 1 ||
         pin.common().owner_part_display_mode().value_or(0) == component.extras().display_mode.value;
}

}  // namespace norvex::schematic::source_contacts
