#include "sch/typed_record/record_dispatch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/record_encoding.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/components/components_kinds.hpp"
#include "sch/pins/pins_kinds.hpp"
#include "sch/primitives/primitives_kinds.hpp"
#include "sch/kind_fields/coordinates.hpp"
#include "sch/typed_record/written_back_fields.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

namespace {

using V = SchRecordVariant;

SchResult<SchRecord> from_group(SchResult<std::optional<SchRecord>> result, SchRecordKind kind) {
  if (!result) return platform::forward_error(result);
  if (!*result) {
    return std::unexpected(invariant_error("parse-schematic-record",
                                           fmt::format("record type {} escaped typed dispatch", record_kind_name(kind))));
  }
  return std::move(**result);
}

// The text-kind group: Label, Hyperlink, Parameter, Designator, ParameterSet, Port, PowerPort
// (CrossSheetConnector when `cross_sheet`) and Note; none for any other kind.
SchResult<std::optional<SchRecord>> parse_text_kind_record(SchRecordKind kind, RawFields fields, bool cross_sheet) {
  switch (kind) {
    case SchRecordKind::Label:
      return wrap_record<SchRecordVariant::Label>(parse_label_record(trim_field_values(std::move(fields))));
    case SchRecordKind::Hyperlink:
      return wrap_record<SchRecordVariant::Hyperlink>(parse_label_record(trim_field_values(std::move(fields))));
    case SchRecordKind::PowerPort: {
      auto record = parse_power_port_record(trim_field_values(std::move(fields)), cross_sheet);
      if (cross_sheet) return wrap_record<SchRecordVariant::CrossSheetConnector>(std::move(record));
      return wrap_record<SchRecordVariant::PowerPort>(std::move(record));
    }
    case SchRecordKind::Port:
      return wrap_record<SchRecordVariant::Port>(parse_port_record(std::move(fields)));
    case SchRecordKind::Designator:
      return wrap_record<SchRecordVariant::Designator>(
          parse_parameter_record(trim_field_values(std::move(fields)), true));
    case SchRecordKind::Parameter:
      return wrap_record<SchRecordVariant::Parameter>(
          parse_parameter_record(trim_field_values(std::move(fields)), false));
    case SchRecordKind::ParameterSet:
      return wrap_record<SchRecordVariant::ParameterSet>(parse_parameter_set_record(std::move(fields)));
    case SchRecordKind::Note:
      return wrap_record<SchRecordVariant::Note>(parse_note_record(std::move(fields)));
    default:
      return std::optional<SchRecord>();
  }
}

// The sheet-kind group: SheetSymbol, SheetEntry, Sheet, SheetName, FileName and Template
// (RECORD 15, 16, 31, 32, 33, 39); none for any other kind.
SchResult<std::optional<SchRecord>> parse_sheet_kind_record(SchRecordKind kind, RawFields fields) {
  switch (kind) {
    case SchRecordKind::SheetSymbol: return wrap_record<SchRecordVariant::SheetSymbol>(parse_sheet_symbol_record(fields));
    case SchRecordKind::SheetEntry: return wrap_record<SchRecordVariant::SheetEntry>(parse_sheet_entry_record(fields));
    case SchRecordKind::Sheet: return wrap_record<SchRecordVariant::Sheet>(parse_sheet_header_record(fields));
    case SchRecordKind::SheetName:
      return wrap_record<SchRecordVariant::SheetName>(parse_text_item_record(trim_field_values(std::move(fields))));
    case SchRecordKind::FileName:
      return wrap_record<SchRecordVariant::FileName>(parse_text_item_record(trim_field_values(std::move(fields))));
    case SchRecordKind::Template: return wrap_record<SchRecordVariant::Template>(parse_template_record(fields));
    default: return std::optional<SchRecord>();
  }
}

// The implementation and harness group: RECORD 44 to 48, 108, 109, 111 and 215 to 218; none for
// any other kind.
SchResult<std::optional<SchRecord>> parse_implementation_harness_record(SchRecordKind kind, RawFields fields) {
  switch (kind) {
    case SchRecordKind::ImplementationList:
      return wrap_record<SchRecordVariant::ImplementationList>(parse_implementation_list(fields));
    case SchRecordKind::Implementation: return wrap_record<SchRecordVariant::Implementation>(parse_implementation(fields));
    case SchRecordKind::MapDefinerList: return wrap_record<SchRecordVariant::MapDefinerList>(parse_map_definer_list(fields));
    case SchRecordKind::MapDefiner: return wrap_record<SchRecordVariant::MapDefiner>(parse_map_definer(fields));
    case SchRecordKind::ImplParams:
      return wrap_record<SchRecordVariant::ImplParams>(parse_implementation_list(fields));
    case SchRecordKind::HarnessSplice: return wrap_record<SchRecordVariant::HarnessSplice>(parse_harness_splice(fields));
    case SchRecordKind::HarnessLayoutLabel:
      return wrap_record<SchRecordVariant::HarnessLayoutLabel>(parse_harness_layout_label(fields));
    case SchRecordKind::HarnessBundle: return wrap_record<SchRecordVariant::HarnessBundle>(parse_harness_bundle(fields));
    case SchRecordKind::HarnessConnector: return wrap_record<SchRecordVariant::HarnessConnector>(parse_harness_connector(fields));
    case SchRecordKind::HarnessEntry: return wrap_record<SchRecordVariant::HarnessEntry>(parse_harness_entry(fields));
    case SchRecordKind::HarnessType:
      return wrap_record<SchRecordVariant::HarnessType>(parse_text_item_record(trim_field_values(std::move(fields))));
    case SchRecordKind::SignalHarness: return wrap_record<SchRecordVariant::SignalHarness>(parse_signal_harness(fields));
    default: return std::optional<SchRecord>();
  }
}

bool cross_sheet_flag(const RawFields& fields) { return parse_loose_flag(fields.get("IsCrossSheetConnector"), false); }

// The keys whose "%UTF8%" twins the text kinds read only through their twin-preferring text
// reader, which takes a twin's value over its plain field's: labels and hyperlinks read Text and
// URL so, parameters and designators Name, Text and Description. Pins read their part swap id so,
// which a pin placed from a library often stores beside its twin.
constexpr std::string_view kLabelTwinKeys[] = {"Text", "URL"};
constexpr std::string_view kParameterTwinKeys[] = {"Name", "Text", "Description"};
constexpr std::string_view kPinTwinKeys[] = {"SwapIDPart"};

std::span<const std::string_view> keys_read_through_twins(const RawFields& fields) {
  const auto record = fields.get("RECORD");
  const auto number = record ? parse_trimmed_i64(*record) : std::nullopt;
  if (!number) return {};
  switch (*number) {
    case 2: return kPinTwinKeys;
    case 4:
    case 226: return kLabelTwinKeys;
    case 34:
    case 41: return kParameterTwinKeys;
    default: return {};
  }
}

// Whether the kind reads the fields as it would read them with their twins folded in: every twin
// is one of a key the kind reads only through the twin-preferring reader, and stands beside its
// plain field, so that folding would change no key and no value that the kind reads. Most text
// records with a twin hold just such a Text twin, and are then read without a folded copy.
bool twins_read_as_folded(const RawFields& fields) {
  const auto keys = keys_read_through_twins(fields);
  if (keys.empty()) return false;
  for (const auto& [key, value] : fields.fields()) {
    if (!key.starts_with(core::kUtf8Prefix)) continue;
    const std::string_view base = key.substr(core::kUtf8Prefix.size());
    const bool known = std::any_of(keys.begin(), keys.end(),
                                   [&](std::string_view k) { return core::ascii_equal_ignore_case(base, k); });
    if (!known || !fields.contains(base)) return false;
  }
  return true;
}

// The stored parts of a point must fit their Param fields, as every coordinate writer requires.
SchResult<void> check_point(const PointParts& point, std::string_view name) {
  // Every record written passes here; the keys are named only for a point that does not fit.
  if (fits_i16(point.x) && fits_i32(point.x_frac) && fits_i16(point.y) && fits_i32(point.y_frac)) return {};
  if (auto ok = validate_coord_wire_parts(fmt::format("{}.X", name), point.x, point.x_frac); !ok) return ok;
  return validate_coord_wire_parts(fmt::format("{}.Y", name), point.y, point.y_frac);
}

SchResult<void> validate_anchor_points(const SchRecord& record) {
  switch (record.variant()) {
    case V::Component: return check_anchor_points(anchor_points(*record.get_if<V::Component>()));
    case V::NoErc: return check_anchor_points(anchor_points(*record.get_if<V::NoErc>()));
    case V::NetLabel: return check_anchor_points(anchor_points(*record.get_if<V::NetLabel>()));
    case V::Junction: return check_anchor_points(anchor_points(*record.get_if<V::Junction>()));
    case V::HarnessSplice: return check_anchor_points(anchor_points(*record.get_if<V::HarnessSplice>()));
    case V::HarnessLayoutLabel: return check_anchor_points(anchor_points(*record.get_if<V::HarnessLayoutLabel>()));
    case V::Label: return check_anchor_points(anchor_points(*record.get_if<V::Label>()));
    case V::Hyperlink: return check_anchor_points(anchor_points(*record.get_if<V::Hyperlink>()));
    case V::PowerPort: return check_anchor_points(anchor_points(*record.get_if<V::PowerPort>()));
    case V::CrossSheetConnector: return check_anchor_points(anchor_points(*record.get_if<V::CrossSheetConnector>()));
    case V::Port: return check_anchor_points(anchor_points(*record.get_if<V::Port>()));
    case V::Designator: return check_anchor_points(anchor_points(*record.get_if<V::Designator>()));
    case V::Parameter: return check_anchor_points(anchor_points(*record.get_if<V::Parameter>()));
    case V::ParameterSet: return check_anchor_points(anchor_points(*record.get_if<V::ParameterSet>()));
    case V::SheetSymbol: return check_anchor_points(anchor_points(*record.get_if<V::SheetSymbol>()));
    case V::SheetName: return check_anchor_points(anchor_points(*record.get_if<V::SheetName>()));
    case V::FileName: return check_anchor_points(anchor_points(*record.get_if<V::FileName>()));
    case V::Image: return check_anchor_points(anchor_points(*record.get_if<V::Image>()));
    case V::BusEntry: return check_anchor_points(anchor_points(*record.get_if<V::BusEntry>()));
    case V::CompileMask: return check_anchor_points(anchor_points(*record.get_if<V::CompileMask>()));
    case V::Blanket: return check_anchor_points(anchor_points(*record.get_if<V::Blanket>()));
    case V::Note: return check_anchor_points(anchor_points(*record.get_if<V::Note>()));
    default: return {};
  }
}

// The variant a record read as `fields` is held as until it is typed, when its kind accepts and
// writes back exactly those fields; none otherwise.
std::optional<SchRecordVariant> held_record_variant(const RawFields& fields) {
  const std::optional<std::string_view> record = record_number_text(fields);
  if (!record) return std::nullopt;
  const auto number = parse_trimmed_i64(*record);
  if (!number || *number <= 0 || *number > 255) return std::nullopt;
  const auto kind = record_kind_from_number(static_cast<std::uint64_t>(*number));
  if (!kind || !read_fields_write_back_as_kept(fields, *kind)) return std::nullopt;
  return written_back_variant(*kind);
}

// Whether a held record's common part holds what it held as read (`b`, whose kept fields were
// the held fields `read`), but for the owner index and the tie to a collection (which writing
// does not show).
bool same_common_but_owner(const RecordCommon& a, const RecordCommon& b, const RawFields& read) {
  return a.owner_index_as_read == b.owner_index_as_read && a.unique_id == b.unique_id &&
         a.index_in_sheet() == b.index_in_sheet() && a.index_in_sheet_as_read() == b.index_in_sheet_as_read() &&
         a.owner_part_id() == b.owner_part_id() && a.owner_part_id_as_read() == b.owner_part_id_as_read() &&
         a.owner_part_display_mode() == b.owner_part_display_mode() &&
         a.owner_part_display_mode_as_read() == b.owner_part_display_mode_as_read() &&
         a.is_not_accessible == b.is_not_accessible && a.is_not_accessible_as_read == b.is_not_accessible_as_read &&
         a.graphically_locked == b.graphically_locked && a.graphically_locked_as_read == b.graphically_locked_as_read &&
         a.force_unique_id == b.force_unique_id && a.loaded == b.loaded &&
         a.force_graphically_locked == b.force_graphically_locked &&
         a.owner_index_additional_list == b.owner_index_additional_list && !a.carried_fonts && !b.carried_fonts &&
         a.kept_fields.matches_source() && a.kept_fields.same_fields(read);
}

// How a record held as fields is written once its common part changed: not as fields (a change
// beyond the owner index goes through the kind's writer), with the common fields written, or
// with the owner index alone written.
enum class HeldEdit { kTyped, kCommon, kOwnerOnly };

// A record held as fields whose common part changed in its owner index alone is written as its
// kind's writer would write it: the kept fields with the common fields written, since every
// other field is one the writer leaves as stored.
HeldEdit held_edit(const SchRecord& record) {
  const RecordCommon* as_read = record.held_common_as_read();
  const RecordCommon& c = record.common();
  if (as_read == nullptr || !same_common_but_owner(c, *as_read, *record.held_fields())) return HeldEdit::kTyped;
  // The common writer sets RECORD and UniqueID to what the kept fields hold (the held fields
  // passed as their kind's number and identifier as stored, and the identifier is the one read
  // from them), and leaves flags and indexes that are as read; then only the owner index is left
  // to write.
  if (c.loaded && c.is_not_accessible == c.is_not_accessible_as_read && c.index_in_sheet() != -2 &&
      c.index_in_sheet() == c.index_in_sheet_as_read() && c.owner_part_id() == c.owner_part_id_as_read() &&
      c.owner_part_display_mode() == c.owner_part_display_mode_as_read() && !c.force_graphically_locked &&
      c.graphically_locked == c.graphically_locked_as_read) {
    return HeldEdit::kOwnerOnly;
  }
  return HeldEdit::kCommon;
}

std::optional<RawFields> write_held_owner_edit(const SchRecord& record) {
  switch (held_edit(record)) {
    case HeldEdit::kTyped: return std::nullopt;
    case HeldEdit::kCommon: return write_record_common(record.common(), record.record_number());
    case HeldEdit::kOwnerOnly: return write_record_common_owner_only(record.common());
  }
  return std::nullopt;
}

}  // namespace

SchResult<void> check_anchor_points(const AnchorPoints& points) {
  if (points.location) {
    if (auto ok = check_point(*points.location, "Location"); !ok) return ok;
  }
  if (points.corner) {
    if (auto ok = check_point(*points.corner, "Corner"); !ok) return ok;
  }
  return {};
}

SchError header_record_error(std::string_view verb) {
  return invalid_value_error(
      "schematic-record-dispatch", "RECORD",
      fmt::format("cannot {} FileHeader through SchRecord; use the context-bound Header model", verb));
}

SchResult<SchRecord> parse_record_by_kind(RawFields fields) {
  auto number = parse_record_number(record_number_text(fields), "record", 0);
  if (!number) return platform::forward_error(number);
  auto kind = record_kind_from_number(*number);
  if (!kind) return platform::forward_error(kind);
  switch (*kind) {
    case SchRecordKind::Header: return std::unexpected(header_record_error("parse"));
    case SchRecordKind::IeeeSymbol: return as_record<V::IeeeSymbol>(parse_ieee_symbol_record(std::move(fields)));
    case SchRecordKind::Bezier: return as_record<V::Bezier>(parse_bezier_record(std::move(fields)));
    case SchRecordKind::Polyline: return as_record<V::Polyline>(parse_polyline_record(std::move(fields)));
    case SchRecordKind::Polygon: return as_record<V::Polygon>(parse_polygon_record(std::move(fields)));
    case SchRecordKind::Ellipse: return as_record<V::Ellipse>(parse_ellipse_record(std::move(fields)));
    case SchRecordKind::PieChart: return as_record<V::PieChart>(parse_pie_chart_record(std::move(fields)));
    case SchRecordKind::RoundRectangle: return as_record<V::RoundRectangle>(parse_round_rectangle_record(std::move(fields)));
    case SchRecordKind::EllipticalArc: return as_record<V::EllipticalArc>(parse_elliptical_arc_record(std::move(fields)));
    case SchRecordKind::Arc: return as_record<V::Arc>(parse_arc_record(std::move(fields)));
    case SchRecordKind::Line: return as_record<V::Line>(parse_line_shape_record(std::move(fields)));
    case SchRecordKind::Rectangle: return as_record<V::Rectangle>(parse_rectangle_record(std::move(fields)));
    case SchRecordKind::TextFrame: return as_record<V::TextFrame>(parse_text_frame_record(std::move(fields)));
    case SchRecordKind::NoErc: return as_record<V::NoErc>(parse_no_erc_record(std::move(fields)));
    case SchRecordKind::NetLabel: return as_record<V::NetLabel>(parse_net_label_record(std::move(fields)));
    case SchRecordKind::Bus: return as_record<V::Bus>(parse_wire_data(trim_field_values(std::move(fields))));
    case SchRecordKind::Wire: return as_record<V::Wire>(parse_wire_data(trim_field_values(std::move(fields))));
    case SchRecordKind::Junction: return as_record<V::Junction>(parse_junction_record(std::move(fields)));
    case SchRecordKind::BusEntry: return as_record<V::BusEntry>(parse_bus_entry_record(std::move(fields)));
    case SchRecordKind::CompileMask: return as_record<V::CompileMask>(parse_compile_mask_record(std::move(fields)));
    case SchRecordKind::Blanket: return as_record<V::Blanket>(parse_blanket_record(std::move(fields)));
    case SchRecordKind::Label:
    case SchRecordKind::Hyperlink:
    case SchRecordKind::Parameter:
    case SchRecordKind::Designator:
    case SchRecordKind::ParameterSet:
    case SchRecordKind::Port:
    case SchRecordKind::PowerPort:
    case SchRecordKind::Note: {
      const bool cross_sheet = *kind == SchRecordKind::PowerPort && cross_sheet_flag(fields);
      return from_group(parse_text_kind_record(*kind, std::move(fields), cross_sheet), *kind);
    }
    case SchRecordKind::SheetSymbol:
    case SchRecordKind::SheetEntry:
    case SchRecordKind::Sheet:
    case SchRecordKind::SheetName:
    case SchRecordKind::FileName:
    case SchRecordKind::Template: return from_group(parse_sheet_kind_record(*kind, std::move(fields)), *kind);
    case SchRecordKind::ImplementationList:
    case SchRecordKind::Implementation:
    case SchRecordKind::MapDefinerList:
    case SchRecordKind::MapDefiner:
    case SchRecordKind::ImplParams:
    case SchRecordKind::HarnessSplice:
    case SchRecordKind::HarnessLayoutLabel:
    case SchRecordKind::HarnessBundle:
    case SchRecordKind::HarnessConnector:
    case SchRecordKind::HarnessEntry:
    case SchRecordKind::HarnessType:
    case SchRecordKind::SignalHarness:
      return from_group(parse_implementation_harness_record(*kind, std::move(fields)), *kind);
    case SchRecordKind::Component: return as_record<V::Component>(parse_component_record(std::move(fields)));
    case SchRecordKind::Pin: return as_record<V::Pin>(parse_pin_record(std::move(fields)));
    case SchRecordKind::Image: return as_record<V::Image>(parse_image_record(std::move(fields)));
    case SchRecordKind::ObjectDefinition:
      return as_record<V::ObjectDefinition>(parse_object_definition_record(std::move(fields)));
  }
  return std::unexpected(invariant_error("parse-schematic-record", "record kind escaped typed dispatch"));
}

SchResult<SchRecord> parse_schematic_record(RawFields fields) {
  // Fields read from a stream that their kind is known to accept and write back as they are
  // are held as they are, and typed only when asked for.
  if (fields.matches_source()) {
    if (const auto variant = held_record_variant(fields)) return SchRecord::held_as_read(*variant, std::move(fields));
  }
  return parse_schematic_record_now(std::move(fields));
}

SchResult<SchRecord> parse_schematic_record_now(RawFields fields) {
  bool twin_key = false;
  bool twin_anywhere = false;
  bool untrimmed = false;
  // Fields that are what their stored bytes decode to hold the twin marker only where those
  // bytes hold it: decoding keeps every ASCII byte as it is and makes none of other bytes, and
  // most records have no marker.
  const auto stored = fields.matches_source() ? fields.source_bytes() : std::nullopt;
  const bool marker_possible = !stored || stored->find(core::kUtf8Prefix) != std::string_view::npos;
  for (const auto& [key, value] : fields.fields()) {
    if (marker_possible) {
      // A twin's key holds the marker; once one is found, only twin keys are still looked for.
      if (key.size() >= core::kUtf8Prefix.size() && key.front() == core::kUtf8Prefix.front() &&
          key.starts_with(core::kUtf8Prefix)) {
        twin_key = twin_anywhere = true;
      } else if (!twin_anywhere && (contains_twin_marker(key) || contains_twin_marker(value))) {
        twin_anywhere = true;
      }
    }
    if (!untrimmed && has_untrimmed_ends(value)) untrimmed = true;
  }
  RawFields map;
  if (twin_key && !twins_read_as_folded(fields)) {
    map = fields.with_twins_folded();
  } else if (untrimmed && !twin_anywhere) {
    map = fields.with_trimmed_values();
  } else {
    // Nothing is untrimmed, or a twin marker keeps the values as they are: the kinds that trim
    // their values need not look again. Twins the kind reads as folded are read where they are.
    fields.mark_trim_settled();
    auto record = parse_record_by_kind(std::move(fields));
    if (record) record->mark_as_read();
    return record;
  }
  // Trimmed values, or folded twins that stay beside their fields, leave nothing to trim.
  map.mark_trim_settled();
  // The normalised map again, since the parser takes its own copy.
  const RawFields normalised_map = map;
  auto record = parse_record_by_kind(std::move(map));
  if (!record) return record;
  RawFields& kept = record->common_mut().kept_fields;
  // Fields the parser kept as given are brought back to what was stored. When it kept them all,
  // that is the stored map itself, with its source.
  if (kept.same_fields(normalised_map)) {
    kept = std::move(fields);
    record->mark_as_read();
    return record;
  }
  for (const auto& [key, value] : normalised_map.fields()) {
    const auto kept_value = kept.get(key);
    if (!kept_value || *kept_value != value) continue;
    const auto stored = fields.get(key);
    if (!stored) {
      kept.remove(key);
    } else if (*stored != value) {
      kept.set(key, *stored);
    }
  }
  kept.compact();
  // Fields restored to exactly what was stored can still be written as the stored bytes.
  if (fields.matches_source() && kept.same_fields(fields)) {
    kept.set_matching_source(*fields.source());
  } else {
    kept.set_source(fields.source());
  }
  record->mark_as_read();
  return record;
}

SchResult<RawFields> serialize_schematic_record(const SchRecord& record) {
  // A record unchanged since it was read whose kind's writer is known to write back exactly the
  // fields it keeps is written as those fields, which still know their stored bytes. A record
  // held as fields is one of those.
  if (const RawFields* held = record.held_fields()) {
    if (!record.may_have_changed()) return *held;
    if (auto written = write_held_owner_edit(record)) return std::move(*written);
  } else if (!record.may_have_changed() && read_record_writes_back_kept_fields(record)) {
    return record.common().kept_fields;
  }
  return serialize_typed_fields(record);
}

SchResult<void> append_schematic_record(std::string& out, const SchRecord& record, std::size_t index) {
  if (const RawFields* held = record.held_fields()) {
    if (!record.may_have_changed()) return append_raw_record(out, *held, index);
    if (held_edit(record) == HeldEdit::kOwnerOnly) return append_record_common_owner_only(out, record.common(), index);
  }
  auto fields = serialize_schematic_record(record);
  if (!fields) return platform::forward_error(fields);
  return append_raw_record(out, *fields, index);
}

SchResult<RawFields> serialize_typed_fields(const SchRecord& record) {
  if (auto ok = validate_anchor_points(record); !ok) return platform::forward_error(ok);
  switch (record.variant()) {
    case V::Component: return write_component_record(*record.get_if<V::Component>());
    case V::Pin: return write_pin_record(*record.get_if<V::Pin>());
    case V::IeeeSymbol: return write_ieee_symbol_record(*record.get_if<V::IeeeSymbol>());
    case V::Label: return write_label_record(*record.get_if<V::Label>(), 4);
    case V::Bezier: return write_bezier_record(*record.get_if<V::Bezier>());
    case V::Polyline: return write_polyline_record(*record.get_if<V::Polyline>());
    case V::Polygon: return write_polygon_record(*record.get_if<V::Polygon>());
    case V::Ellipse: return write_ellipse_record(*record.get_if<V::Ellipse>());
    case V::PieChart: return write_pie_chart_record(*record.get_if<V::PieChart>());
    case V::RoundRectangle: return write_round_rectangle_record(*record.get_if<V::RoundRectangle>());
    case V::EllipticalArc: return write_elliptical_arc_record(*record.get_if<V::EllipticalArc>());
    case V::Arc: return write_arc_record(*record.get_if<V::Arc>(), 12);
    case V::Line: return write_line_shape_record(*record.get_if<V::Line>());
    case V::Rectangle: return write_rectangle_record(*record.get_if<V::Rectangle>());
    case V::SheetSymbol: return write_sheet_symbol_record(*record.get_if<V::SheetSymbol>());
    case V::SheetEntry: return write_sheet_entry_record(*record.get_if<V::SheetEntry>());
    case V::PowerPort: return write_power_port_record(*record.get_if<V::PowerPort>(), false);
    case V::Port: return write_port_record(*record.get_if<V::Port>());
    case V::NoErc: return write_no_erc_record(*record.get_if<V::NoErc>());
    case V::NetLabel: return write_net_label_record(*record.get_if<V::NetLabel>());
    case V::Bus: return write_wire_data(*record.get_if<V::Bus>(), 26);
    case V::Wire: return write_wire_data(*record.get_if<V::Wire>(), 27);
    case V::TextFrame: return write_text_frame_record(*record.get_if<V::TextFrame>());
    case V::Junction: return write_junction_record(*record.get_if<V::Junction>());
    case V::Image: return write_image_record(*record.get_if<V::Image>());
    case V::Sheet: return write_sheet_header_record(*record.get_if<V::Sheet>());
    case V::SheetName: return write_text_item_record(*record.get_if<V::SheetName>(), 32);
    case V::FileName: return write_text_item_record(*record.get_if<V::FileName>(), 33);
    case V::Designator: return write_parameter_record(*record.get_if<V::Designator>(), 34, true);
    case V::BusEntry: return write_bus_entry_record(*record.get_if<V::BusEntry>());
    case V::Template: return write_template_record(*record.get_if<V::Template>());
    case V::Parameter: return write_parameter_record(*record.get_if<V::Parameter>(), 41, false);
    case V::ParameterSet: return write_parameter_set_record(*record.get_if<V::ParameterSet>());
    case V::ImplementationList: return write_common_only_record(record.get_if<V::ImplementationList>()->common, 44);
    case V::Implementation: return write_implementation(*record.get_if<V::Implementation>());
    case V::MapDefinerList: return write_common_only_record(record.get_if<V::MapDefinerList>()->common, 46);
    case V::MapDefiner: return write_map_definer(*record.get_if<V::MapDefiner>());
    case V::ImplParams: return write_common_only_record(record.get_if<V::ImplParams>()->common, 48);
    case V::HarnessSplice: return write_harness_splice(*record.get_if<V::HarnessSplice>());
    case V::HarnessLayoutLabel: return write_harness_layout_label(*record.get_if<V::HarnessLayoutLabel>());
    case V::HarnessBundle: return write_harness_bundle(*record.get_if<V::HarnessBundle>());
    case V::ObjectDefinition: return write_object_definition_record(*record.get_if<V::ObjectDefinition>());
    case V::Note: return write_note_record(*record.get_if<V::Note>());
    case V::CompileMask: return write_compile_mask_record(*record.get_if<V::CompileMask>());
    case V::HarnessConnector: return write_harness_connector(*record.get_if<V::HarnessConnector>());
    case V::HarnessEntry: return write_harness_entry(*record.get_if<V::HarnessEntry>());
    case V::HarnessType: return write_text_item_record(*record.get_if<V::HarnessType>(), 217);
    case V::SignalHarness: return write_signal_harness(*record.get_if<V::SignalHarness>());
    case V::Blanket: return write_blanket_record(*record.get_if<V::Blanket>());
    case V::Hyperlink: return write_label_record(*record.get_if<V::Hyperlink>(), 226);
    case V::CrossSheetConnector: return write_power_port_record(*record.get_if<V::CrossSheetConnector>(), true);
  }
  return std::unexpected(invariant_error("serialize-schematic-record", "record variant escaped typed dispatch"));
}

}  // namespace norvex::sch
