/*
 * Turns the stored fields of ports and power ports into typed records, writes them back, and
 * builds new ones with defaults. Parsing first reads the shared graphical part, which keeps the
 * stored fields, and then takes each value from those fields together with its value as read and
 * whether its key was present. Writing starts from the graphical fields and uses these marks to
 * decide which keys to set, so a default filled in by the reader does not turn into a new key.
 * Unwanted keys are then removed, and ordering the fields comes last. The two kinds follow the
 * same path but differ in ranges, defaults and when a key is written.
 */
#include "sch/primitives/port_records.hpp"

#include <array>
#include <string_view>

#include "sch/kind_fields/text_kind_fields.hpp"
#include "sch/primitives/text_kind_ranges.hpp"

#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"
#include "sch/primitives/described_fields.hpp"

namespace norvex::sch {

namespace {


// Passed to order_record_fields as the last step of write_port_record. The array size must follow
// the list: a larger number would leave empty keys at the end, a smaller one does not compile.
constexpr std::array<std::string_view, 18> kPortKeys = {
    "Style",     "IOType",    "Alignment", "Width",       "Location.X", "Location.Y",
    "Color",     "FontID",    "AreaColor", "TextColor",   "Name",       "HarnessType",
    "UniqueID",  "Height",    "BorderWidth", "AutoSize",  "ObjectDefinitionId", "PortNameIsHidden"};
// AreaColor is not listed here, in line with write_power_port_record, which removes it from new
// records.
constexpr std::array<std::string_view, 11> kPowerPortKeys = {"Style",     "ShowNetName", "Location.X",
                                                             "Location.Y", "Orientation", "Color",
                                                             "FontID",    "Text",        "IsCrossSheetConnector",
                                                             "UniqueID",  "ObjectDefinitionId"};

// Stops at the first key found and gives false for an empty list. Both parsers read false as a
// sign that the record spells its keys in upper case.
bool has_any(const RawFields& fields, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (fields.contains(key)) return true;
  }
  return false;
}

// Joins the whole part under the key with the part under key + "_Frac". Width=50 with
// Width_Frac=50000 gives {50, 50000}. Value and value as read start equal, so a later difference
// means an edit, and one of the two keys is enough to count as present.
TrackedSize read_size(const RawFields& fields, std::string_view key) {
  const std::string fraction_key = std::string(key) + "_Frac";
  const SchCoord value{read_integer_or_zero(fields, key), read_integer_or_zero(fields, fraction_key)};
  return TrackedSize{value, value, fields.contains(key) || fields.contains(fraction_key)};
}

// Writes nothing for a record that was read without either key and whose size is still as read. A
// new record gets past this test even when its size is unchanged, so its default size is written.
void write_size(const GraphicalCommon& g, RawFields& out, std::string_view key, std::string_view upper_key,
                const TrackedSize& size) {
  if (g.from_record && !size.present && size.value == size.value_as_read) return;
  set_integer_field(g.from_record, g.upper_case_keys, out, key, upper_key, size.value.whole, true);
  const std::string fraction_key = std::string(key) + "_Frac";
  // A zero fraction is stored by leaving the key out. Without the removal, changing 50.5 to 60
  // could leave an old fraction key in the output, and the size would read back as 60.5.
  if (size.value.fraction != 0) {
    set_integer_field(g.from_record, g.upper_case_keys, out, fraction_key, std::string(upper_key) + "_FRAC",
                      size.value.fraction, true);
  } else {
    out.remove(fraction_key);
  }
}

}  // namespace

// Trims the values itself, unlike parse_power_port_record, which needs them trimmed. A Style,
// IOType, Alignment or BorderWidth outside its range fails the whole record, while a height of
// zero or less is replaced.
SchResult<PortRecord> parse_port_record(RawFields fields) {
  auto record = read_graphical_kind<PortRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  PortRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  fill_absent_colors(r.graphical);
  // When none of these mixed-case keys is found, the writer is told to use the upper-case
  // spellings. A record that has none of the keys in either spelling is marked the same way.
  if (!has_any(working, {"Name", "FontID", "IOType", "Alignment", "Width", "Height", "Style"})) {
    r.graphical.upper_case_keys = true;
  }
  r.name = read_text_field(working, "Name");
  r.width = read_size(working, "Width");
  r.height = read_size(working, "Height");
  // A fraction counts hundred-thousandths, so {0, 1} is a positive height and stays, while {0, 0}
  // and {-1, 50000}, which totals -50000, become 10. The product is taken in 128 bits because a
  // large whole part times 100000 can overflow 64. The present mark is left alone: an absent
  // height stays absent on writing, but a stored zero is written as 10.
  const __int128 height_total = static_cast<__int128>(r.height.value.whole) * 100000 + r.height.value.fraction;
  if (height_total <= 0) r.height.value = r.height.value_as_read = SchCoord{10, 0};

  // Only two styles are kept: 0 to 3 become 0 and 4 to 255 become 4. The reduced number also
  // serves as the value as read, so it does not count as an edit.
  const std::int64_t style = read_integer_or_zero(working, "Style");
  if (style < 0 || style > 255) return std::unexpected(invalid_geometry_value("Style", "expected an unsigned byte value"));
  r.style = tracked_narrow<std::uint8_t>(style >= 4 ? 4 : 0, working.contains("Style"));
  r.harness_type = read_text_field(working, "HarnessType");
  r.object_definition_id = read_text_field(working, "ObjectDefinitionId");
  r.font_id = narrowed<std::int16_t>(read_tracked_font_id(working, 1));
  // The range check comes before the narrowing to 8 bits, where 257 could no longer be told from
  // 1. Alignment and BorderWidth follow the same order.
  auto io_type = read_checked_integer(working, "IOType", 3, "unsupported enum value");
  if (!io_type) return platform::forward_error(io_type);
  r.io_type = narrowed<std::uint8_t>(*io_type);
  auto alignment = read_checked_integer(working, "Alignment", 2, "unsupported enum value");
  if (!alignment) return platform::forward_error(alignment);
  r.alignment = narrowed<std::uint8_t>(*alignment);
  r.text_color = read_u32_field(working, "TextColor");
  auto border = read_checked_integer(working, "BorderWidth", 3, "expected a value from 0 through 3");
  if (!border) return platform::forward_error(border);
  r.border_width = narrowed<std::uint8_t>(*border);
  r.auto_size = read_bool_field(working, "AutoSize");
  // Both the value and the value as read are negated. A record without the key thus reads as shown
  // and unchanged; negating only the value would make it look edited.
  const TrackedBool hidden = read_bool_field(working, "PortNameIsHidden");
  r.port_name_shown = TrackedBool{!hidden.value, !hidden.value, hidden.present};
  return record;
}

// Fails when the graphical part cannot be written or when a text colour that has to be written
// does not fit. The conditions below differ by key, so a new key needs a choice for three cases:
// new record, edited value, and value already present.
SchResult<RawFields> write_port_record(const PortRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const bool from_record = g.from_record;
  const bool upper = g.upper_case_keys;
  auto out = write_graphical_fields(g, 18);
  if (!out) return out;
  write_text_field_dropping_twin(from_record, upper, *out, "Name", "NAME", r.name, r.name.utf8_present, true);
  if (!from_record || changed(r.font_id)) {
    set_integer_field(from_record, upper, *out, "FontID", "FONTID", r.font_id.value, true);
  }
  // Being new is not enough for IOType to be written, while Alignment just below is written for
  // each new port, because its default of 1 is not an edit.
  if (changed(r.io_type) || r.io_type.present) {
    set_integer_field(from_record, upper, *out, "IOType", "IOTYPE", r.io_type.value, true);
  }
  if (!from_record || changed(r.alignment) || r.alignment.present) {
    set_integer_field(from_record, upper, *out, "Alignment", "ALIGNMENT", r.alignment.value, true);
  }
  write_size(g, *out, "Width", "WIDTH", r.width);
  write_size(g, *out, "Height", "HEIGHT", r.height);
  // The field can hold more than the unsigned 32-bit range of a colour, so -1 and 4294967296 are
  // refused here. An unchanged colour of a read record skips both the check and the write.
  if (!from_record || changed(r.text_color)) {
    if (r.text_color.value < 0 || r.text_color.value > 4294967295LL) {
      return std::unexpected(invalid_geometry_value("TextColor", std::to_string(r.text_color.value)));
    }
    set_integer_field(from_record, upper, *out, "TextColor", "TEXTCOLOR", static_cast<std::int64_t>(r.text_color.value),
                      true);
  }
  if (changed(r.border_width) || r.border_width.present) {
    set_integer_field(from_record, upper, *out, "BorderWidth", "BORDERWIDTH", r.border_width.value, true);
  }
  // A style that is present but unedited is not written for a read record. The reader turned a
  // stored 2 into 0, and writing that 0 would replace the 2.
  if (changed(r.style) || (!from_record && r.style.present)) {
    set_integer_field(from_record, upper, *out, "Style", "STYLE", r.style.value, true);
  }
  write_bool_field_keep_f(upper, *out, "AutoSize", "AUTOSIZE", r.auto_size.value, r.auto_size.value_as_read);
  write_negated_bool_field(upper, *out, "PortNameIsHidden", "PORTNAMEISHIDDEN", r.port_name_shown.value,
                           r.port_name_shown.value_as_read);
  write_text_field_dropping_twin(from_record, upper, *out, "ObjectDefinitionId", "OBJECTDEFINITIONID",
                                 r.object_definition_id, r.object_definition_id.utf8_present, false);
  write_text_field_dropping_twin(from_record, upper, *out, "HarnessType", "HARNESSTYPE", r.harness_type,
                                 r.harness_type.utf8_present, false);
  // These keys are dropped for read records as well as new ones, so they do not survive a read
  // followed by a write.
  for (std::string_view key :
       {"Text", "CrossReference", "ConnectedEnd", "OverrideDisplayString", "ShowNetName", "HarnessColor"}) {
    out->remove(key);
  }
  return order_record_fields(from_record, std::move(*out), kPortKeys);
}

// Sizes are marked as not present, yet write_size still writes them because the record is new.
// Border width and style are not set here and reach the output only once changed.
PortRecord new_port_record(std::uint64_t& state) {
  PortRecord r;
  r.graphical = new_record_common(state);
  r.graphical.color.value = 128u;
  r.graphical.area_color.value = 8454143u;  // 0x80FFFF
  r.name = TrackedText::from_text("Port");
  r.font_id = tracked_narrow<std::int16_t>(1);
  r.text_color = tracked_integer(128);
  r.alignment = tracked_narrow<std::uint8_t>(1);
  r.width = TrackedSize{{50, 0}, {50, 0}, false};
  r.height = TrackedSize{{10, 0}, {10, 0}, false};
  r.auto_size = tracked_bool(true);
  r.port_name_shown = tracked_bool(true);
  return r;
}

// The caller decides through cross_sheet which variant the fields belong to. An out-of-range Style
// or Orientation fails the whole record.
SchResult<PowerPortRecord> parse_power_port_record(RawFields fields, bool cross_sheet) {
  auto record = read_graphical_kind<PowerPortRecord>(std::move(fields), true);
  if (!record) return record;
  PowerPortRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  fill_outline_colors(r.graphical);
  if (!has_any(working, {"Text", "FontID", "Style", "ShowNetName"})) r.graphical.upper_case_keys = true;
  r.text = read_text_field(working, "Text");
  r.object_definition_id = read_text_field(working, "ObjectDefinitionId");
  auto style = read_checked_integer(working, "Style", 10, "unsupported enum value");
  if (!style) return platform::forward_error(style);
  r.style = narrowed<std::uint8_t>(*style);
  r.font_id = narrowed<std::int16_t>(read_tracked_font_id(working, 0));
  auto orientation = read_checked_integer(working, "Orientation", 3, "expected an orientation from 0 through 3");
  if (!orientation) return platform::forward_error(orientation);
  r.orientation = narrowed<std::uint8_t>(*orientation);
  // Style has to be parsed before this point because the default depends on it: style 4 without
  // the key gives false, style 2 gives true. The default is worked out once, so a later change of
  // style does not move it.
  if (working.contains("ShowNetName")) {
    r.show_net_name = read_bool_field(working, "ShowNetName");
  } else {
    // Styles 4, 5, 6, 8 and 9 hide the net name unless the record says otherwise.
    const std::int64_t s = r.style.value;
    const bool shown = !(s == 4 || s == 5 || s == 6 || s == 8 || s == 9);
    r.show_net_name = tracked_bool(shown);
  }
  r.is_cross_sheet_connector = read_bool_field(working, "IsCrossSheetConnector");
  // Sets the value as read along with the value, so that forcing the flag does not count as an
  // edit.
  if (cross_sheet) r.is_cross_sheet_connector.value = r.is_cross_sheet_connector.value_as_read = true;
  return record;
}

// The record does not hold the variant, so cross_sheet should match the value it was parsed with.
SchResult<RawFields> write_power_port_record(const PowerPortRecord& r, bool cross_sheet) {
  const GraphicalCommon& g = r.graphical;
  const bool from_record = g.from_record;
  const bool upper = g.upper_case_keys;
  auto out = write_graphical_fields(g, 17);
  if (!out) return out;
  write_text_field_dropping_twin(from_record, upper, *out, "Text", "TEXT", r.text, r.text.utf8_present, true);
  if (!from_record || changed(r.font_id)) {
    set_integer_field(from_record, upper, *out, "FontID", "FONTID", r.font_id.value, true);
  }
  if (changed(r.orientation) || r.orientation.present) {
    set_integer_field(from_record, upper, *out, "Orientation", "ORIENTATION", r.orientation.value, true);
  }
  // The default style 2 of a new record is not an edit, so the nonzero test is what gets it
  // written. Style 0 is written only when it was present or is an edit.
  if (r.style.present || (!from_record && r.style.value != 0) || changed(r.style)) {
    set_integer_field(from_record, upper, *out, "Style", "STYLE", r.style.value, true);
  }
  write_bool_tf_field(from_record, upper, *out, "ShowNetName", "SHOWNETNAME", r.show_net_name, !from_record);
  const TrackedFlag& connector = r.is_cross_sheet_connector;
  // The argument forces the key to be written but not its value, which still comes from the record
  // and may be F.
  if (cross_sheet || connector.present || changed(connector)) {
    set_styled_field(upper, *out, "IsCrossSheetConnector", "ISCROSSSHEETCONNECTOR", connector.value ? "T" : "F");
  }
  write_text_field_dropping_twin(from_record, upper, *out, "ObjectDefinitionId", "OBJECTDEFINITIONID",
                                 r.object_definition_id, r.object_definition_id.utf8_present, false);
  for (std::string_view key : {"Justification", "IsMirrored", "URL", "%UTF8%URL", "IsHidden", "OverrideDisplayString"}) {
    out->remove(key);
  }
  // new_power_port_record sets an area colour in memory, and the key is taken out again here. A
  // record that was read keeps its own.
  if (!from_record) out->remove("AreaColor");
  return order_record_fields(from_record, std::move(*out), kPowerPortKeys);
}

// The net name is shown, which agrees with what the parser assumes for style 2 when ShowNetName is
// absent.
PowerPortRecord new_power_port_record(std::uint64_t& state) {
  PowerPortRecord r;
  r.graphical = new_record_common(state);
  r.graphical.color.value = 128u;
  r.graphical.area_color.value = kSilverAreaColor;
  r.text = TrackedText::from_text("Text");
  r.style = tracked_narrow<std::uint8_t>(2);
  r.orientation = tracked_narrow<std::uint8_t>(0);
  r.font_id = tracked_narrow<std::int16_t>(1);
  r.show_net_name = tracked_bool(true);
  r.is_cross_sheet_connector = tracked_bool(false);
  return r;
}

}  // namespace norvex::sch
