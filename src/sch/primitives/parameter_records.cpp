/*
 * Converts parameters, designators and parameter sets between stored fields and typed records, and
 * creates new ones with defaults. Parameters and designators share one reader and one writer; the
 * designator flag selects the auto-position key, strips backspaces from the text and narrows the
 * set of keys written. Callers should pass the same flag to both, since auto_position is read from
 * and written to the key that the flag selects. Parameter sets have a smaller reader and writer of
 * their own.
 */
#include "sch/primitives/parameter_records.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/unicode_text.hpp"
#include "sch/kind_fields/text_kind_fields.hpp"
#include "sch/primitives/text_kind_ranges.hpp"

#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"
#include "sch/primitives/described_fields.hpp"

namespace norvex::sch {

namespace {


constexpr std::array<std::string_view, 21> kParameterKeys = {
    "Location.X",   "Location.Y",  "Orientation",     "Justification",  "Color",       "FontID",
    "IsHidden",     "Text",        "ParamType",       "Name",           "ShowName",    "ReadOnlyState",
    "UniqueID",     "Description", "NotAllowLibrarySynchronize", "NotAllowDatabaseSynchronize",
    "NotAutoPosition", "IsMirrored", "TextHorzAnchor", "TextVertAnchor", "IsImageParameter"};
// Differs from kParameterKeys in having no NotAutoPosition and in ending with
// OverrideNotAutoPosition, the key designators use instead.
constexpr std::array<std::string_view, 21> kDesignatorKeys = {
    "Location.X",   "Location.Y",  "Orientation",     "Justification",  "Color",       "FontID",
    "IsHidden",     "Text",        "ParamType",       "Name",           "ShowName",    "ReadOnlyState",
    "UniqueID",     "Description", "NotAllowLibrarySynchronize", "NotAllowDatabaseSynchronize",
    "IsMirrored",   "TextHorzAnchor", "TextVertAnchor", "IsImageParameter", "OverrideNotAutoPosition"};
constexpr std::array<std::string_view, 7> kParameterSetKeys = {"Location.X", "Location.Y", "Color", "Orientation",
                                                               "Name",       "Style",      "UniqueID"};

// Designator texts never keep backspace characters.
std::string without_backspaces(std::string text) {
  std::erase(text, '\b');
  return text;
}

// Whether the fields are what a record without any of their keys reads as.
bool parameter_rare_fields_blank(const ParameterRareFields& f) {
  return is_unset(f.description) && is_unset(f.read_only_state) && is_unset(f.param_type) && is_unset(f.text_horz_anchor) &&
         is_unset(f.text_vert_anchor) && is_unset(f.is_image_parameter);
}

}  // namespace

// Values are not trimmed here, unlike in parse_parameter_set_record. The rare fields are gathered
// in a local object and handed to the record in one step at the end, so an early error return
// never leaves a half-filled record with the caller.
SchResult<ParameterRecord> parse_parameter_record(RawFields fields, bool designator) {
  auto record = read_graphical_kind<ParameterRecord>(std::move(fields), true);
  if (!record) return record;
  ParameterRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  fill_outline_colors(r.graphical);
  r.name = read_text_field(working, "Name");
  r.text = read_text_field(working, "Text");
  ParameterRareFields rare;
  rare.description = read_text_field(working, "Description");
  // Only the value in memory is cleaned, so a designator text of "U", a backspace and "1" is seen
  // as "U1" while the stored fields keep what they held.
  if (designator) r.text.value = without_backspaces(r.text.value.str());
  const TrackedInteger read_only = read_i64_field(working, "ReadOnlyState");
  const TrackedBool not_auto = read_bool_field(working, "NotAutoPosition");
  const TrackedBool override_not_auto = read_bool_field(working, "OverrideNotAutoPosition");
  rare.is_image_parameter = read_bool_field(working, "IsImageParameter");
  r.font_id = narrowed<std::int16_t>(read_tracked_font_id(working, 1));
  auto placement = read_text_placement(working);
  if (!placement) return platform::forward_error(placement);
  r.orientation = placement->orientation;
  r.justification = placement->justification;
  r.is_hidden = read_bool_field(working, "IsHidden");
  r.is_mirrored = read_bool_field(working, "IsMirrored");
  r.show_name = read_bool_field(working, "ShowName");
  rare.param_type = read_i64_field(working, "ParamType");
  // An out-of-range ReadOnlyState fails the whole parse instead of being clamped, so 4 is an
  // error.
  if (read_only.value < 0 || read_only.value > 3) {
    return std::unexpected(invalid_geometry_value("ReadOnlyState", "expected a value from 0 through 3"));
  }
  rare.read_only_state = read_only;
  // The stored keys are negative and the record's flags are positive: NotAllowLibrarySynchronize
  // set to true gives allow_library_synchronize false. The writer turns the sense round again, so
  // both sides must change together.
  r.allow_library_synchronize = negated(read_bool_field(working, "NotAllowLibrarySynchronize"));
  r.allow_database_synchronize = negated(read_bool_field(working, "NotAllowDatabaseSynchronize"));
  // Both auto-position keys are read above, but just the one that belongs to the kind of record
  // counts; a NotAutoPosition key in a designator has no influence.
  r.auto_position = negated(designator ? override_not_auto : not_auto);
  rare.text_horz_anchor = read_i64_field(working, "TextHorzAnchor");
  rare.text_vert_anchor = read_i64_field(working, "TextVertAnchor");
  // A designator is never treated as an image parameter, even when its IsImageParameter key is
  // true; the rare field still keeps the value that was read.
  r.image_parameter = !designator && rare.is_image_parameter.value;
  // This moves rare away, so anything derived from it, such as image_parameter above, has to be
  // computed earlier.
  r.rare_fields.assign_unless(std::move(rare), parameter_rare_fields_blank);
  return record;
}

SchResult<RawFields> write_parameter_record(const ParameterRecord& r, std::uint8_t record_number, bool designator) {
  const GraphicalCommon& g = r.graphical;
  const bool from_record = g.from_record;
  const bool upper = g.upper_case_keys;
  const ParameterRareFields& rare = r.rare();
  auto out = write_graphical_fields(g, record_number);
  if (!out) return out;
  write_text_field_dropping_twin(from_record, upper, *out, "Name", "NAME", r.name, r.name.utf8_present, designator);
  // A parameter with this name, in any ASCII letter case, is stored without its text. The %UTF8%
  // twin has to go as well, or the text would survive in it. Designators are exempt.
  if (!designator && core::ascii_equal_ignore_case(r.name.value, "ProbeValueDisplay")) {
    out->remove("Text");
    out->remove("%UTF8%Text");
  } else if (designator) {
    // The record is const, so a copy is cleaned. Stripping again on writing catches backspaces
    // that an edit brought in after parsing.
    CompactTrackedText text = r.text;
    text.value = without_backspaces(text.value.str());
    write_text_field_dropping_twin(from_record, upper, *out, "Text", "TEXT", text, r.text.utf8_present, true);
  } else {
    write_text_field_dropping_twin(from_record, upper, *out, "Text", "TEXT", r.text, r.text.utf8_present, true);
  }
  // An unchanged id in a read record leaves the stored FontID as it was; a new record always gets
  // the key.
  if (!from_record || changed(r.font_id)) {
    set_integer_field(from_record, upper, *out, "FontID", "FONTID", r.font_id.value, true);
  }
  write_placed_integer(from_record, upper, *out, "Orientation", "ORIENTATION", r.orientation);
  write_placed_integer(from_record, upper, *out, "Justification", "JUSTIFICATION", r.justification);
  write_bool_field_keep_f(upper, *out, "IsHidden", "ISHIDDEN", r.is_hidden.value, r.is_hidden.value_as_read);
  write_bool_field_keep_f(upper, *out, "IsMirrored", "ISMIRRORED", r.is_mirrored.value, r.is_mirrored.value_as_read);
  // The key is rewritten whenever it was present, even if its value is the same. A new designator
  // gets it in any case, whereas a plain parameter without the key gains it only once the value is
  // changed.
  if (rare.read_only_state.present || (designator && !from_record) || changed(rare.read_only_state)) {
    set_integer_field(from_record, upper, *out, "ReadOnlyState", "READONLYSTATE", rare.read_only_state.value, true);
  }
  // The keys in this branch are written for plain parameters only. For a designator they stay as
  // write_graphical_fields left them, so a change to show_name or description there does not reach
  // the output.
  if (!designator) {
    write_bool_field_keep_f(upper, *out, "ShowName", "SHOWNAME", r.show_name.value, r.show_name.value_as_read);
    write_placed_integer(from_record, upper, *out, "ParamType", "PARAMTYPE", rare.param_type);
    write_text_field_dropping_twin(from_record, upper, *out, "Description", "DESCRIPTION", rare.description,
                                   rare.description.utf8_present, false);
    write_negated_bool_field(upper, *out, "NotAllowLibrarySynchronize", "NOTALLOWLIBRARYSYNCHRONIZE",
                             r.allow_library_synchronize.value, r.allow_library_synchronize.value_as_read);
    write_negated_bool_field(upper, *out, "NotAllowDatabaseSynchronize", "NOTALLOWDATABASESYNCHRONIZE",
                             r.allow_database_synchronize.value, r.allow_database_synchronize.value_as_read);
    write_negated_bool_field(upper, *out, "NotAutoPosition", "NOTAUTOPOSITION", r.auto_position.value,
                             r.auto_position.value_as_read);
    write_placed_integer(from_record, upper, *out, "TextHorzAnchor", "TEXTHORZANCHOR", rare.text_horz_anchor);
    write_placed_integer(from_record, upper, *out, "TextVertAnchor", "TEXTVERTANCHOR", rare.text_vert_anchor);
    write_bool_field_keep_f(upper, *out, "IsImageParameter", "ISIMAGEPARAMETER", rare.is_image_parameter.value,
                            rare.is_image_parameter.value_as_read);
  } else {
    // A designator stores its auto-position under the override key alone. Removing NotAutoPosition
    // keeps a second, possibly contradictory key out of the output.
    write_negated_bool_field(upper, *out, "OverrideNotAutoPosition", "OVERRIDENOTAUTOPOSITION", r.auto_position.value,
                             r.auto_position.value_as_read);
    out->remove("NotAutoPosition");
  }
  // The silver area colour set by new_parameter_record therefore exists only in memory; a read
  // record is not stripped of its AreaColor here.
  if (!from_record) out->remove("AreaColor");
  return order_record_fields(from_record, std::move(*out), designator ? kDesignatorKeys : kParameterKeys);
}

ParameterRecord new_parameter_record(std::uint64_t& state, bool designator) {
  ParameterRecord r;
  r.graphical = new_record_common(state);
  r.graphical.color.value = 8388608u;  // 0x800000
  r.graphical.area_color.value = kSilverAreaColor;
  r.name = TrackedText::from_text(designator ? "Designator" : "");
  r.text = TrackedText::from_text("*");
  // Goes through rare_mut because the field lives among the rare ones. A plain parameter leaves
  // them all untouched, while a new designator starts with read-only state 1, which the writer
  // then always stores.
  if (designator) r.rare_mut().read_only_state = tracked_integer(1);
  r.font_id = tracked_narrow<std::int16_t>(1);
  // These flags have the positive sense, so true corresponds to a false
  // NotAllowLibrarySynchronize, NotAllowDatabaseSynchronize or NotAutoPosition.
  r.allow_library_synchronize = tracked_bool(true);
  r.allow_database_synchronize = tracked_bool(true);
  r.auto_position = tracked_bool(true);
  return r;
}

// Trims the values itself, so callers may pass raw ones. Orientation and style are both checked
// before being narrowed to a byte, and either one out of range rejects the record.
SchResult<ParameterSetRecord> parse_parameter_set_record(RawFields fields) {
  auto record = read_graphical_kind<ParameterSetRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  ParameterSetRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  fill_outline_colors(r.graphical);
  // The Name key alone decides the key style here, so a set that has no name at all also counts as
  // upper-case.
  r.graphical.upper_case_keys = !working.contains("Name");
  r.name = read_text_field(working, "Name");
  auto orientation = read_orientation_field(working);
  if (!orientation) return platform::forward_error(orientation);
  r.orientation = narrowed<std::uint8_t>(*orientation);
  // The upper limit of 1 is the highest style accepted; a stored 2 is returned as an error.
  auto style = read_checked_integer(working, "Style", 1, "expected parameter-set style 0 or 1");
  if (!style) return platform::forward_error(style);
  r.style = narrowed<std::uint8_t>(*style);
  return record;
}

// The record number is fixed at 43, whereas write_parameter_record is given its number by the
// caller.
SchResult<RawFields> write_parameter_set_record(const ParameterSetRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const bool from_record = g.from_record;
  const bool upper = g.upper_case_keys;
  auto out = write_graphical_fields(g, 43);
  if (!out) return out;
  write_text_field_dropping_twin(from_record, upper, *out, "Name", "NAME", r.name, r.name.utf8_present, true);
  write_placed_integer(from_record, upper, *out, "Orientation", "ORIENTATION", r.orientation);
  write_placed_integer(from_record, upper, *out, "Style", "STYLE", r.style);
  // Only new sets lose AreaColor; this has to happen before the remaining fields are put into the
  // order of kParameterSetKeys.
  if (!from_record) out->remove("AreaColor");
  return order_record_fields(from_record, std::move(*out), kParameterSetKeys);
}

// Both zero values lie within the ranges the reader accepts, so a new set can be written and
// parsed again without a range error.
ParameterSetRecord new_parameter_set_record(std::uint64_t& state) {
  ParameterSetRecord r;
  r.graphical = new_record_common(state);
  r.graphical.color.value = 255u;
  r.graphical.area_color.value = kSilverAreaColor;
  r.name = TrackedText::from_text("Parameter Set");
  r.orientation = tracked_narrow<std::uint8_t>(0);
  r.style = tracked_narrow<std::uint8_t>(0);
  return r;
}

}  // namespace norvex::sch
