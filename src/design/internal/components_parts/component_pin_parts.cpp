/*
 * Gathers what one placed part of a component holds: its symbol's pins, and its placed pins with
 * their signals, nets and room. An index is built first from all sheets, so the builder can go
 * straight to a part's pins; both must come from the same sheet inputs. Each text taken as a pin
 * signal is charged to a counter the caller owns before it is copied or viewed, and the first
 * refusal ends the work. Most result fields are views, so the sheets, signal indexes, logical
 * documents and occurrence must outlive the part.
 */
#include "design/internal/components_parts/component_pin_parts.hpp"

#include <limits>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "platform/invariant.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::components_parts {

namespace {

constexpr std::string_view kPinPartPhase = "compiler_assembly";

bool fits_int32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// The field name leads the message, so 2147483648 in raw_pin_location_x is refused as
// "raw_pin_location_x is outside Int32".
DesignResult<std::int32_t> to_int32(std::int64_t value, std::string_view field) {
  if (!fits_int32(value)) {
    std::string reason(field);
    reason.append(" is outside Int32");
    return std::unexpected(invariant_failed(kPinPartPhase, std::move(reason)));
  }
  return static_cast<std::int32_t>(value);
}

// The charge of a text some ceiling refuses, which names the ceiling it fails first.
[[gnu::noinline]] DesignResult<std::uint64_t> refuse_signal(std::uint64_t length, std::uint64_t& retained,
                                                            std::uint64_t per_text, std::uint64_t total) {
  // The count works on a copy of the caller's total, which is written back only when the charge
  // succeeds. A refused text therefore leaves the counter as it was.
  RunningCount running{.rule = {.phase = kPinPartPhase,
                                .resource = "component_pin_signal_retained_bytes",
                                .overflow_resource = "component_pin_signal_retained_bytes",
                                .limit = total},
                       .used = retained};
  if (auto charged = charge_text(running, length, {per_text, "component_pin_signal_bytes", {}}); !charged) {
    return platform::forward_error(charged);
  }
  retained = running.used;
  return length;
}

// Most texts pass both ceilings and only add to the count, in line.
inline DesignResult<std::uint64_t> charge_signal(std::uint64_t length, std::uint64_t& retained,
                                                 std::uint64_t per_text, std::uint64_t total) {
  std::uint64_t sum = 0;
  // The wrap test must come before the comparison with the total, since a wrapped sum would be
  // small and pass. Both ceilings are inclusive: with 90 bytes retained and a total of 100, a text
  // of 10 passes and one of 11 goes on to the refusal.
  if (length <= per_text && !core::add_wraps(retained, length, &sum) && sum <= total) {
    retained = sum;
    return length;
  }
  return refuse_signal(length, retained, per_text, total);
}

}  // namespace

// Each document is sorted by counting: one pass counts the pins per part, a running sum turns the
// counts into start offsets, and a second pass writes the positions. Documents are pushed in sheet
// order, so an index into the sheets is also an index here.
DesignResult<ComponentPinIndex> ComponentPinIndex::build(
    const std::vector<assembly_parts::sources::SheetInput>& sheet_inputs) {
  ComponentPinIndex index;
  if (auto reserved = reserve_items(index.documents_, sheet_inputs.size(), kPinPartPhase, "component_pin_index");
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const assembly_parts::sources::SheetInput& input : sheet_inputs) {
    const local_scalar::LocalScalarSources& sheet = input.local_scalar_source;
    const std::uint64_t parts = sheet.components.size();
    Document document;
    // This counts every pin of the sheet, also those of unknown parts, because the builder
    // compares it with the size of the sheet's pin list.
    document.pin_count = sheet.pins.size();
    if (auto reserved = reserve_items(document.starts, parts + 1, kPinPartPhase, "component_pin_index"); !reserved) {
      return platform::forward_error(reserved);
    }
    // Counted per part, then placed: each list keeps the stored order of the pins.
    document.starts.assign(parts + 1, 0);
    std::uint64_t placed = 0;
    for (const local_scalar::LocalPin& pin : sheet.pins) {
      // The same test guards the second pass. If the two differed, the positions would overrun
      // their lists or leave entries unwritten.
      if (pin.component >= parts) continue;
      // Counting one slot further on lets the sum below turn slot n into the start of part n and
      // slot n + 1 into its end.
      ++document.starts[pin.component + 1];
      ++placed;
    }
    // Example: three parts and pins belonging to parts 0, 2, 0 give the counts 0, 2, 0, 1 and the
    // starts 0, 2, 2, 3. Part 1 gets the empty range from 2 to 2.
    for (std::uint64_t part = 0; part < parts; ++part) document.starts[part + 1] += document.starts[part];
    if (auto reserved = reserve_items(document.positions, placed, kPinPartPhase, "component_pin_index"); !reserved) {
      return platform::forward_error(reserved);
    }
    document.positions.resize(placed);
    std::vector<std::uint64_t> next;
    if (auto reserved = reserve_items(next, parts, kPinPartPhase, "component_pin_index"); !reserved) {
      return platform::forward_error(reserved);
    }
    // These are write cursors that move on as pins are placed, so they are a copy: the starts must
    // stay intact for pins_of. The last start is left out because it only marks the end.
    next.assign(document.starts.begin(), document.starts.end() - 1);
    for (std::uint64_t p = 0; p < sheet.pins.size(); ++p) {
      const std::uint64_t part = sheet.pins[p].component;
      // In the example above, pin 0 goes to slot 0, pin 1 to slot 2 and pin 2 to slot 1, so the
      // positions read 0, 2, 1.
      if (part < parts) document.positions[next[part]++] = p;
    }
    index.documents_.push_back(std::move(document));
  }
  return index;
}

// The returned span views the index's own storage and must not be used after the index is gone.
std::span<const std::uint64_t> ComponentPinIndex::pins_of(std::uint64_t document, std::uint64_t part) const {
  if (document >= documents_.size()) return {};
  const Document& d = documents_[document];
  // Every document has one start more than it has parts, even with no parts at all, so the
  // subtraction cannot wrap.
  if (part >= d.starts.size() - 1) return {};
  return std::span<const std::uint64_t>(d.positions).subspan(d.starts[part], d.starts[part + 1] - d.starts[part]);
}

std::uint64_t ComponentPinIndex::document_pin_count(std::uint64_t document) const {
  return document < documents_.size() ? documents_[document].pin_count : 0;
}

DesignResult<void> charge_pin_signal(std::string_view text, std::uint64_t& retained_bytes, std::uint64_t per_text_limit,
                                     std::uint64_t total_limit) {
  if (text.empty()) return {};
  if (auto charged = charge_signal(text.size(), retained_bytes, per_text_limit, total_limit); !charged) {
    return platform::forward_error(charged);
  }
  return {};
}

DesignResult<std::string> copy_pin_signal_name(std::string_view text, std::uint64_t& retained_bytes,
                                               std::uint64_t per_text_limit, std::uint64_t total_limit) {
  // The charge comes first, so a refused text is never copied. If the copy itself fails, the bytes
  // stay charged.
  if (auto charged = charge_pin_signal(text, retained_bytes, per_text_limit, total_limit); !charged) {
    return platform::forward_error(charged);
  }
  if (text.empty()) return std::string();
  return try_copy_string(text, kPinPartPhase, "component_pin_signal");
}

DesignResult<void> charge_raw_pin_fields(const local_scalar::RawPin& raw, std::uint64_t& retained_bytes,
                                         std::uint64_t per_text_limit, std::uint64_t total_limit) {
  // A pin that passes every check adds its two texts at once; any other is taken check by check,
  // which names the first it fails.
  std::uint64_t sum = 0;
  // The counter is written only once everything has passed, the Int32 checks included, so this
  // path never leaves half a charge behind.
  if (raw.uid.size() <= per_text_limit && raw.name.size() <= per_text_limit &&
      !core::add_wraps(retained_bytes, raw.uid.size(), &sum) &&
      !core::add_wraps(sum, raw.name.size(), &sum) && sum <= total_limit && fits_int32(raw.owner_part_id) &&
      fits_int32(raw.connection_point.x) && fits_int32(raw.connection_point.y)) {
    retained_bytes = sum;
    return {};
  }
  // Here the charges are made one by one, and an earlier one stays when a later check refuses.
  // From 0 with a total of 8, a uid of 4 bytes and a name of 6 leave the counter at 4.
  for (const std::string_view text : {std::string_view(raw.uid), std::string_view(raw.name)}) {
    if (auto charged = charge_pin_signal(text, retained_bytes, per_text_limit, total_limit); !charged) {
      return platform::forward_error(charged);
    }
  }
  // Only the first value out of range is reported, in the order owner part, x, y.
  for (const auto& [value, field] : {std::pair{raw.owner_part_id, "raw_pin_owner_part_id"},
                                     std::pair{raw.connection_point.x, "raw_pin_location_x"},
                                     std::pair{raw.connection_point.y, "raw_pin_location_y"}}) {
    if (auto fits = to_int32(value, field); !fits) return platform::forward_error(fits);
  }
  // This can be reached with two empty texts when the counter already stood above the total: the
  // quick test fails, but empty texts are never refused.
  return {};
}

DesignResult<ComponentRawPin> read_raw_pin_fields(const local_scalar::RawPin& raw, std::uint64_t& retained_bytes,
                                                 std::uint64_t per_text_limit, std::uint64_t total_limit) {
  if (auto charged = charge_raw_pin_fields(raw, retained_bytes, per_text_limit, total_limit); !charged) {
    return platform::forward_error(charged);
  }
  ComponentRawPin pin;
  pin.uid = raw.uid;
  pin.name = raw.name;
  pin.designator = raw.designator;
  // The casts here lose nothing, because the charge above has refused values outside Int32. The
  // display mode is kept in 64 bits and needs no such check.
  pin.owner_part_id = static_cast<std::int32_t>(raw.owner_part_id);
  pin.location_x = static_cast<std::int32_t>(raw.connection_point.x);
  pin.location_y = static_cast<std::int32_t>(raw.connection_point.y);
  pin.owner_part_display_mode = raw.owner_part_display_mode;
  return pin;
}

// The symbol's pins are charged before the placed ones, and both add to the same counter. On a
// refusal the counter keeps what was charged up to then, so it is no longer the total of finished
// parts.
DesignResult<ComponentPinPart> build_component_pin_parts(const ComponentPartOccurrence& occurrence,
                                                         const ComponentPinPartSources& sources,
                                                         std::uint64_t& retained_bytes) {
  // Both indexes of the occurrence are checked before use, the sheet first, because the component
  // can only be looked up within its sheet.
  if (occurrence.logical_document_index >= sources.sheet_inputs.size()) {
    return std::unexpected(invariant_failed(kPinPartPhase, "component pin part sheet is absent"));
  }
  const std::uint64_t per_text = sources.limits.generated_string_bytes;
  const std::uint64_t total = sources.limits.total_generated_string_bytes;
  const local_scalar::LocalScalarSources& sheet =
      sources.sheet_inputs[occurrence.logical_document_index].local_scalar_source;
  if (occurrence.part_index >= sheet.components.size()) {
    return std::unexpected(invariant_failed(kPinPartPhase, "component pin part component is absent"));
  }
  // The callers build the pin index from the same sheets they name parts of.
  platform::check_invariant(sources.pins.document_count() == sources.sheet_inputs.size() &&
                                sources.pins.document_pin_count(occurrence.logical_document_index) == sheet.pins.size(),
                            "component pin index is not of these sheets");
  const local_scalar::LocalComponent& component = sheet.components[occurrence.part_index];
  // A logical document missing from the list is no error; the part then has an empty file name.
  const std::string_view file_name = occurrence.logical_document_index < sources.logical_documents.size()
                                         ? std::string_view(sources.logical_documents[occurrence.logical_document_index].file_name)
                                         : std::string_view();
  // Every look-up of the part is keyed by its document: hashed once.
  const std::uint64_t document_hash = core::hash_bytes(occurrence.document);
  const auto room_entry = sources.signals.component_physical_room_index.find(occurrence.document, document_hash);
  const std::string_view room =
      room_entry == sources.signals.component_physical_room_index.end() ? std::string_view() : room_entry->second;
  const auto charge = [&](std::string_view text) -> DesignResult<void> {
    if (text.empty()) return {};
    if (auto charged = charge_signal(text.size(), retained_bytes, per_text, total); !charged) {
      return platform::forward_error(charged);
    }
    return {};
  };
  ComponentPinPart part;
  if (auto reserved = reserve_items(part.raw_pins, component.raw_pins.size(), kPinPartPhase, "component_part_raw_pins");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // Compile masks play no role here: the symbol's list stays complete even when some of the same
  // pins are hidden on the sheet.
  for (const local_scalar::RawPin& raw : component.raw_pins) {
    auto pin = read_raw_pin_fields(raw, retained_bytes, per_text, total);
    if (!pin) return platform::forward_error(pin);
    part.raw_pins.push_back(*pin);
  }
  const std::span<const std::uint64_t> positions =
      sources.pins.pins_of(occurrence.logical_document_index, occurrence.part_index);
  if (auto reserved = reserve_items(part.active_pins, positions.size(), kPinPartPhase, "component_active_pins");
      !reserved) {
    return platform::forward_error(reserved);
  }
  // The id is converted once, but a failure is not reported yet. It comes up after the text
  // charges of the first unmasked pin, or after the loop, so a refused text of that pin is
  // reported before it.
  auto part_id = to_int32(component.current_part_id, "component_part_id");
  for (const std::uint64_t position : positions) {
    const local_scalar::LocalPin& entry = sheet.pins[position];
    bool masked = false;
    for (const local_scalar::CompileMaskRect& mask : sheet.compile_masks) {
      masked = masked || mask.strictly_contains(entry.location);
    }
    // A pin under even one mask is skipped before any look-up, so it costs no retained bytes.
    if (masked) continue;
    // Made in its place: the room for every pin of the part is reserved above, and a refused
    // pin ends the part.
    ComponentActivePin& pin = part.active_pins.emplace_back();
    const auto physical = sources.signals.component_physical_signal_index.find(
        TextNumberKey{occurrence.document, entry.source_object_id},
        TextNumberKeyHash::of(document_hash, entry.source_object_id));
    const bool has_physical = physical != sources.signals.component_physical_signal_index.end();
    // Local signals are keyed by the logical document, while the physical look-up above uses the
    // document's identity. Several physical documents can thus share one local entry.
    const auto local = sources.signals.component_local_signal_index.find(
        {occurrence.logical_document_index, entry.source_object_id});
    if (local != sources.signals.component_local_signal_index.end()) {
      std::uint64_t length = 0;
      // The length counts the document, a colon and the signal. For document P1 and signal A the
      // text is P1:A, 4 bytes.
      if (core::add_wraps(occurrence.document.size(), std::uint64_t{1}, &length) ||
          core::add_wraps(length, local->second.size(), &length)) {
        return std::unexpected(invariant_failed(kPinPartPhase, "component local-signal identity length overflow"));
      }
      if (auto charged = charge_signal(length, retained_bytes, per_text, total); !charged) {
        return platform::forward_error(charged);
      }
      auto identity = reserve_text(length, kPinPartPhase, "component_local_signal");
      if (!identity) return platform::forward_error(identity);
      // The document in front keeps equal local signals of different physical documents apart.
      identity->append(occurrence.document).append(":").append(local->second);
      pin.local_signal = std::move(*identity);
    } else if (has_physical) {
      // Without a local entry the physical net serves as the local signal, copied as it stands
      // with no document in front.
      if (auto charged = charge(physical->second.net); !charged) return platform::forward_error(charged);
      auto copied = try_copy_string(physical->second.net, kPinPartPhase, "component_pin_signal");
      if (!copied) return platform::forward_error(copied);
      pin.local_signal = std::move(*copied);
    }
    if (has_physical) {
      // The representative is charged although it is only viewed. The counter therefore measures
      // the texts a pin carries, not the memory allocated here.
      if (auto charged = charge(physical->second.representative); !charged) return platform::forward_error(charged);
      pin.global_signal = physical->second.representative;
    }
    // The charges run in a fixed order: local signal, global signal, uid, name, owner net.
    // Changing it would change which refusal is reported when several texts are too much.
    if (auto charged = charge(entry.uid); !charged) return platform::forward_error(charged);
    pin.uid = entry.uid;
    if (auto charged = charge(entry.name); !charged) return platform::forward_error(charged);
    pin.name = entry.name;
    // A physical entry may have no owner, and the pin's owner net then stays unset, which is not
    // the same as an empty name.
    if (has_physical && physical->second.owner) {
      if (auto charged = charge(*physical->second.owner); !charged) return platform::forward_error(charged);
      pin.owner_net = physical->second.owner;
    }
    pin.designator = occurrence.designator;
    pin.pin_designator = entry.designator;
    if (!part_id) return platform::forward_error(part_id);
    pin.document = occurrence.document;
    pin.logical_file_name = file_name;
    pin.room = room;
    // The coordinates are tested together first, and only a failing pin goes through the
    // conversions that name the field, x before y. The casts further down rely on this.
    if (!fits_int32(entry.location.x) || !fits_int32(entry.location.y)) {
      auto x = to_int32(entry.location.x, "pin_location_x");
      if (!x) return platform::forward_error(x);
      auto y = to_int32(entry.location.y, "pin_location_y");
      if (!y) return platform::forward_error(y);
    }
    pin.source_object_id = entry.source_object_id;
    pin.part_id = *part_id;
    pin.location_x = static_cast<std::int32_t>(entry.location.x);
    pin.location_y = static_cast<std::int32_t>(entry.location.y);
    // Owner part 0 marks a pin that belongs to no single part but to all of them.
    pin.common = entry.owner_part_id == 0;
  }
  // A part with no pins, or with all of them masked, never met the check in the loop, so its id is
  // checked here.
  if (!part_id) return platform::forward_error(part_id);
  part.part_id = *part_id;
  // Taking one from the smallest 64-bit value would overflow, so that value is caught first.
  // Otherwise a stored 3 gives 2, and 1, 0 or a negative count gives 0.
  part.part_count = component.part_count == std::numeric_limits<std::int64_t>::min()
                        ? 0
                        : std::max<std::int64_t>(component.part_count - 1, 0);
  part.display_mode = component.display_mode;
  // A negative mode count becomes 0, while the display mode itself is passed on as stored.
  part.display_mode_count = std::max<std::int64_t>(component.display_mode_count, 0);
  part.designator = occurrence.designator;
  part.document = occurrence.document;
  part.logical_file_name = file_name;
  part.room = room;
  return part;
}

}  // namespace norvex::design::internal::components_parts
