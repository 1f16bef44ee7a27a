#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sch/fields/field_rewrite.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "sch/sch_error.hpp"
#include "sch/fields/tracked_field.hpp"

namespace norvex::sch {

// Readers and writers of single record fields shared by every typed record kind. Readers never
// fail; unparsable or out-of-range text reads as 0, false or a stated default. Writers work on
// an output copy of the stored fields and touch a key only when its value changed, when the
// record is new, or when the caller forces it, so that an unedited record keeps its stored text.

// Tracked values whose value as read equals the value.
inline TrackedInteger tracked_integer(std::int64_t value, bool present = false) { return {value, value, present}; }
inline TrackedBool tracked_bool(bool value, bool present = false) { return {value, value, present}; }
inline bool changed(const TrackedInteger& f) { return f.value != f.value_as_read; }
template <class T>
bool changed(const TrackedNarrowInteger<T>& f) {
  return f.value != f.value_as_read;
}
// A narrow tracked integer whose value as read equals the value, which must fit T.
template <class T>
TrackedNarrowInteger<T> tracked_narrow(std::int64_t value, bool present = false) {
  return {static_cast<T>(value), static_cast<T>(value), present};
}
// The same tracked integer at the width T, for a reader's value that it keeps within T.
template <class T>
TrackedNarrowInteger<T> narrowed(const TrackedInteger& f) {
  return {static_cast<T>(f.value), static_cast<T>(f.value_as_read), f.present};
}

// Readers. Keys are looked up without regard to ASCII letter case. The lookups are inline, so
// that for a key written in the code an absent key is ruled out by the filter bits worked out
// when compiling; what is done with a value found is not.

// The tracked text of a key's values as found: its twin's, else its plain one, else the default.
TrackedText tracked_text_of(const RawFields& fields, std::optional<std::string_view> twin,
                            std::optional<std::string_view> plain, std::string_view default_text);
[[gnu::always_inline]] inline TrackedText read_text_field(const RawFields& fields, std::string_view key,
                                                          std::string_view default_text = {}) {
  const auto twin = fields.get_twin(key);
  const auto plain = fields.get(key);
  // Most keys read are absent, and read as an empty text stored under neither key.
  if (!twin && !plain && default_text.empty()) return TrackedText{};
  return tracked_text_of(fields, twin, plain, default_text);
}
TrackedText read_raw_text_field(const RawFields& fields, std::string_view key);
// A tracked text whose value and value as read are `text`, read from `fields`: a view of the
// stored stream when the text lies there (the record keeping the fields keeps it alive), else a
// copy. Reading a document this way copies none of the texts it keeps as stored.
TrackedText tracked_stored_text(const RawFields& fields, std::string_view text, bool present, bool utf8_present,
                                bool plain_present);
inline TrackedBool read_bool_field(const RawFields& fields, std::string_view key, bool default_value = false) {
  const auto text = fields.get(key);
  const bool value = text ? *text == "T" : default_value;
  return TrackedBool{value, value, text.has_value()};
}
// A value outside 0 to 4294967295, or unparsable, reads as 0.
inline TrackedInteger read_u32_field(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  if (!text) return {};
  const auto parsed = parse_trimmed_i64(*text);
  const std::int64_t value = parsed && *parsed >= 0 && *parsed <= 4294967295LL ? *parsed : 0;
  return TrackedInteger{value, value, true};
}
inline TrackedInteger read_i64_field(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  if (!text) return {};
  const std::int64_t value = parse_trimmed_i64(*text).value_or(0);
  return TrackedInteger{value, value, true};
}
inline std::int64_t read_integer_or_zero(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  return text ? parse_trimmed_i64(*text).value_or(0) : 0;
}
// The value of an integer key when it is stored and parses, else nothing.
inline std::optional<std::int64_t> stored_integer(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  if (!text) return std::nullopt;
  return parse_trimmed_i64(*text);
}
// A 32-bit value kept to its low 16 bits as a signed number; the default when the key is absent
// or its value does not parse within 32 bits.
TrackedInteger read_i16_field(const RawFields& fields, std::string_view key, std::int64_t default_value);
TrackedDecimal read_decimal_field(const RawFields& fields, std::string_view key);
inline std::optional<std::uint32_t> read_color_field(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  if (!text) return std::nullopt;
  const auto parsed = parse_trimmed_i64(*text);
  if (parsed && *parsed >= 0 && *parsed <= 4294967295LL) return static_cast<std::uint32_t>(*parsed);
  return 0u;
}
// True when the stored text of the key is exactly "T".
inline bool stored_bool(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  return text && *text == "T";
}
// A loosely written flag: "1", "t" or "true" in any ASCII case; the default when absent.
bool parse_loose_flag(std::optional<std::string_view> text, bool default_value);

// Whether a stored record spells its keys in upper case: some key other than RECORD of at
// least three bytes has no lower-case ASCII letter and, unless any key counts, holds a '.'.
bool detect_upper_case_keys(const RawFields& fields, bool any_upper_key_counts);

// The change-tracking state of a typed record that the writers consult.
struct WriteContext {
  bool from_record = false;
  bool upper_case_keys = false;
  const RawFields* stored = nullptr;  // the fields the record was read from (empty when authored)
};

void write_text_field(RawFields& out, std::string_view key, const TrackedText& text, bool force);
void write_bool_field(RawFields& out, std::string_view key, const TrackedBool& value, bool force);
void write_changed_bool_field(const WriteContext& record, RawFields& out, std::string_view key,
                              std::string_view upper_key, bool value);
SchResult<void> write_u32_field(RawFields& out, std::string_view key, const TrackedInteger& value, bool force);
SchResult<void> write_i16_field(RawFields& out, std::string_view key, std::int64_t value, std::int64_t value_as_read,
                                bool force);
void write_changed_integer_field(const WriteContext& record, RawFields& out, std::string_view key,
                                 std::string_view upper_key, std::int64_t value);
void write_decimal_field(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key, double value,
                         const std::optional<std::string>& stored_text);

SchResult<std::int64_t> check_value_through(std::string_view key, std::int64_t maximum, std::int64_t value);
SchError invalid_geometry_value(std::string_view key, std::string_view reason);

// Sets a key in place, or appends it (under the upper-case spelling in upper-case records).
void set_styled_field(bool upper_case_keys, RawFields& out, std::string_view key, std::string_view upper_key,
                      std::string_view value);

// The writing order of a record: a parsed record keeps its stored order; an authored one lists
// the common keys, then the kind's keys (with kVerticesEntry standing for the vertex keys),
// then every other key in stored order.
inline constexpr std::string_view kVerticesEntry = "__Vertices__";
RawFields order_record_fields(bool keep_stored_order, RawFields fields,
                              std::span<const std::string_view> kind_keys);
RawFields reorder_fields(const RawFields& fields, std::span<const std::string_view> keys);

}  // namespace norvex::sch
