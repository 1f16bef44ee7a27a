/*
 * Decides for text, flag and font fields whether a key is written, left alone or removed. The
 * decisions compare the current value with the value as read and take into account whether the
 * record was parsed or authored. Both text overloads end in one shared routine, and both font
 * setters share one range check.
 */
#include "sch/kind_fields/text_kind_fields.hpp"

#include <fmt/format.h>

#include "sch/fields/field_key.hpp"
#include "sch/kind_fields/font_table.hpp"

namespace norvex::sch {

namespace {

// An edit in a parsed record always gets past the first return and is written unless it is empty.
// In an authored record a text equal to its value as read is written only if it is present, forced
// or wanted by write_when_authored.
void write_twinless_text(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                         std::string_view upper_key, std::string_view value, std::string_view value_as_read,
                         bool present, bool force, bool write_when_authored) {
  // Comes before the twin is removed, so an unedited text keeps both its keys. Force has no effect
  // on such a text.
  if (from_record && value == value_as_read) return;
  // The twin would still hold the old text once the plain key changes, so it goes even when the
  // new value is empty.
  out.remove(twin_field_key(key));
  if (value.empty()) {
    out.remove(key);
    return;
  }
  if (force || present || value != value_as_read || (!from_record && write_when_authored)) {
    set_styled_field(upper_case_keys, out, key, upper_key, value);
  }
}

}  // namespace

void write_text_field_dropping_twin(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                                    std::string_view upper_key, const TrackedText& text, bool force,
                                    bool write_when_authored) {
  write_twinless_text(from_record, upper_case_keys, out, key, upper_key, text.value, text.value_as_read,
                      text.present, force, write_when_authored);
}

void write_text_field_dropping_twin(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                                    std::string_view upper_key, const CompactTrackedText& text, bool force,
                                    bool write_when_authored) {
  // A text holds itself apart from its text as read only while the two differ, which tells an
  // unedited text without comparing them.
  if (from_record && !changed(text)) return;
  write_twinless_text(from_record, upper_case_keys, out, key, upper_key, text.value, text.value_as_read(),
                      text.present, force, write_when_authored);
}

void write_bool_tf_field(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                         std::string_view upper_key, const TrackedBool& value, bool force) {
  // Force counts for authored records only. A flag that was stored is written again even if
  // unchanged, while an absent and unchanged one in a parsed record stays absent.
  if (!value.present && value.value == value.value_as_read && !(force && !from_record)) return;
  set_styled_field(upper_case_keys, out, key, upper_key, value.value ? "T" : "F");
}

void write_bool_field_keep_f(bool upper_case_keys, RawFields& out, std::string_view key, std::string_view upper_key,
                             bool value, bool value_as_read) {
  // The value as read matters only when the flag is now false: it separates a flag that was
  // switched off, written as "F", from one that was false already and loses its key.
  if (value) {
    set_styled_field(upper_case_keys, out, key, upper_key, "T");
  } else if (value_as_read) {
    set_styled_field(upper_case_keys, out, key, upper_key, "F");
  } else {
    out.remove(key);
  }
}

void write_negated_bool_field(bool upper_case_keys, RawFields& out, std::string_view key, std::string_view upper_key,
                              bool negated_value, bool negated_value_as_read) {
  // The key goes only when the flag was and still is in its default state. With a name shown flag,
  // hidden turned to shown writes "F", and any hidden name writes "T".
  if (negated_value && negated_value_as_read) {
    out.remove(key);
    return;
  }
  set_styled_field(upper_case_keys, out, key, upper_key, negated_value ? "F" : "T");
}

TrackedInteger read_tracked_font_id(const RawFields& fields, std::int64_t default_id) {
  // The presence flag is carried along with the number, so that a writer can tell a stored FontID
  // from the default.
  const FontIdRead read = read_font_id_field(fields, "FontID", default_id);
  return tracked_integer(read.value, read.present);
}

namespace {

template <class Tracked>
SchResult<void> set_font_id_within_short(Tracked& font_id, std::int64_t new_id) {
  // Checked on the 64-bit number before the cast below narrows it: 32767 passes, 32768 is refused
  // and font_id keeps its value.
  if (new_id < -32768 || new_id > 32767) return std::unexpected(invalid_geometry_value("FontID", fmt::format("{}", new_id)));
  font_id.value = static_cast<decltype(font_id.value)>(new_id);
  return {};
}

}  // namespace

SchResult<void> set_tracked_font_id(TrackedInteger& font_id, std::int64_t new_id) {
  return set_font_id_within_short(font_id, new_id);
}

SchResult<void> set_tracked_font_id(TrackedShort& font_id, std::int64_t new_id) {
  return set_font_id_within_short(font_id, new_id);
}

}  // namespace norvex::sch
