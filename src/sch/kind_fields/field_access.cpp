/*
 * Turns the stored text of record fields into tracked values, writes changed values back to a
 * field list and sets the order in which keys are written. Tracked values carry the value as read
 * beside the current one, and their writers compare the two to tell an edit from untouched text;
 * the changed-value writers compare with the stored record or stored text instead. Text that lies
 * in the source stream is referred to in place, so it depends on the record keeping that stream
 * alive. Ordering collects field positions and applies them in one step at the end.
 */
#include "sch/kind_fields/field_access.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/checked_reserve.hpp"
#include "core/record_encoding.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/fields/marker_codes.hpp"
#include "sch/fields/text_functions.hpp"
#include "sch/record/record_common.hpp"
#include "sch/fields/field_key.hpp"

namespace norvex::sch {

namespace {

bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }

// LocationCount, ExtraLocationCount, or X, Y, EX, EY followed by digits and optionally "_Frac".
bool is_vertex_key(std::string_view key) {
  if (core::ascii_equal_ignore_case(key, "LocationCount") || core::ascii_equal_ignore_case(key, "ExtraLocationCount")) {
    return true;
  }
  std::size_t i = 0;
  // The optional E is skipped so that "EX12" and "X12" are judged alike; a lone "E" then has no
  // axis letter left and fails the next check.
  if (!key.empty() && (key[0] == 'E' || key[0] == 'e')) i = 1;
  if (i >= key.size()) return false;
  const char axis = key[i];
  if (axis != 'X' && axis != 'x' && axis != 'Y' && axis != 'y') return false;
  ++i;
  const std::size_t digits_start = i;
  while (i < key.size() && key[i] >= '0' && key[i] <= '9') ++i;
  // At least one digit must follow the axis letter. Without this check "X" and "X_Frac" would pass
  // as vertex keys.
  if (i == digits_start) return false;
  if (i == key.size()) return true;
  return core::ascii_equal_ignore_case(key.substr(i), "_Frac");
}

// The order of this table is the order written. An entry whose spelling matches no stored key,
// letter case aside, is skipped without an error, and the field then falls behind these keys, so
// even odd spellings must stay as they are.
constexpr std::string_view kCommonKeys[] = {
    "RECORD",         "OwnerIndex",          "IsNotAccesible",          "OwnerIndexAdditionalList",
    "IndexInSheet",   "IgnoreOnLoad",        "WiringDiagramOriginUniqueId", "IsSchematicBlockObject",
    "UniqueIDInReuseBlock", "OwnerPartId",   "OwnerPartDisplayMode",    "SelectionMemory",
    "UnionIndex",     "GraphicallyLocked"};

// Builds a new field list in a chosen order without moving any field twice.
class OrderedBuilder {
 public:
  explicit OrderedBuilder(const RawFields& source)
      : source_(source), fields_(source.fields()), taken_(fields_.size(), false) {
    core::reserve_bounded(order_, fields_.size());
  }

  // Takes at most one position. An absent key is ignored, and a second field under the same key
  // waits for finish().
  void take_key(std::string_view key) {
    if (const auto at = source_.position(key)) take_position(*at);
  }
  // Vertex keys come out in stored order, not sorted by number or axis: a stored Y1 before X1
  // stays before it.
  void take_vertices() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (!taken_[i] && is_vertex_key(fields_[i].key)) take_position(i);
    }
  }
  // Appends whatever no key has claimed, in stored order, so that the order names each position
  // exactly once and no field is lost.
  RawFields finish() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (!taken_[i]) take_position(i);
    }
    return source_.reordered(order_);
  }

 private:
  void take_position(std::size_t i) {
    // The first claim wins: a key listed again later keeps its earlier place.
    if (taken_[i]) return;
    taken_[i] = true;
    order_.push_back(i);
  }

  // The source is held by reference and must outlive the builder. The range has to stay declared
  // before taken_, whose size is read from it during construction.
  const RawFields& source_;
  FieldRange fields_;
  std::vector<bool> taken_;
  std::vector<std::size_t> order_;
};

// Whether the text lies in the stream the fields were read from, of which every map made from
// them, and so the record that keeps them, holds a share.
bool text_lies_in_stored_stream(const RawFields& fields, std::string_view text) {
  const std::string_view stream = fields.source_stream_bytes();
  if (stream.empty() || text.empty()) return false;
  // The addresses are compared as integers because ordering pointers into unrelated buffers has no
  // specified result.
  const auto begin = reinterpret_cast<std::uintptr_t>(stream.data());
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  // The offset is checked before it is subtracted from the size, so nothing wraps around. In a
  // stream of 100 bytes a text at offset 90 passes with 10 bytes and fails with 11.
  return at >= begin && at - begin <= stream.size() && text.size() <= stream.size() - (at - begin);
}

}  // namespace

TrackedText tracked_stored_text(const RawFields& fields, std::string_view text, bool present, bool utf8_present,
                                bool plain_present) {
  // An empty text, as every absent key reads, is held in place and needs no look at the stream.
  if (text.empty()) {
    TrackedText empty;
    empty.present = present;
    empty.utf8_present = utf8_present;
    empty.plain_present = plain_present;
    return empty;
  }
  if (text_lies_in_stored_stream(fields, text)) {
    return TrackedText::from_kept_text_with_flags(text, present, utf8_present, plain_present);
  }
  // Text from elsewhere, such as a caller's default, may not live as long as the record, so it is
  // copied.
  return TrackedText::from_text_with_flags(text, present, utf8_present, plain_present);
}

TrackedText tracked_text_of(const RawFields& fields, std::optional<std::string_view> twin,
                            std::optional<std::string_view> plain, std::string_view default_text) {
  std::string_view source = default_text;
  if (twin) {
    source = *twin;
  } else if (plain) {
    source = *plain;
  }
  // A default leaves this false even when it is not empty, so the writers can tell it from stored
  // text.
  const bool present = twin || plain;
  // Only the escapes of a pipe, which begin with the byte C2, read differently from their bytes.
  if (source.find('\xC2') == std::string_view::npos) {
    return tracked_stored_text(fields, source, present, twin.has_value(), plain.has_value());
  }
  // The unescaped text is a temporary, so the result needs a copy of its own; a view would dangle
  // after the return.
  return TrackedText::from_text_with_flags(unescape_pipe_characters_copy(source), present, twin.has_value(),
                                           plain.has_value());
}

// Looks only at the plain key and leaves pipe escapes as they are stored, unlike tracked_text_of.
TrackedText read_raw_text_field(const RawFields& fields, std::string_view key) {
  const auto plain = fields.get(key);
  return tracked_stored_text(fields, plain.value_or(""), plain.has_value(), false, plain.has_value());
}

TrackedInteger read_i16_field(const RawFields& fields, std::string_view key, std::int64_t default_value) {
  TrackedInteger t;
  const auto text = fields.get(key);
  if (!text) {
    // Both values get the default, so an absent key does not look edited later.
    t.value = t.value_as_read = default_value;
    return t;
  }
  // Set before parsing: a stored but unusable text counts as present although it yields the
  // default.
  t.present = true;
  const auto v = parse_trimmed_i64(*text);
  if (v && *v >= std::numeric_limits<std::int32_t>::min() && *v <= std::numeric_limits<std::int32_t>::max()) {
    // The low 16 bits are read as a signed number: 70000 becomes 4464 and 65535 becomes -1.
    t.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(*v & 0xFFFF));
  } else {
    t.value = default_value;
  }
  t.value_as_read = t.value;
  return t;
}

bool parse_loose_flag(std::optional<std::string_view> text, bool default_value) {
  if (!text) return default_value;
  // The text is not trimmed, so " t" is false. A stored text that matches none of these is false
  // even when the default is true.
  return *text == "1" || core::ascii_equal_ignore_case(*text, "t") || core::ascii_equal_ignore_case(*text, "true");
}

TrackedDecimal read_decimal_field(const RawFields& fields, std::string_view key) {
  const auto text = fields.get(key);
  if (!text) return {};
  // Unparsable text reads as 0.0, but the field still counts as present and its text is kept.
  return TrackedDecimal{parse_decimal_text(*text, false).value_or(0.0), true, std::string(*text)};
}

bool detect_upper_case_keys(const RawFields& fields, bool any_upper_key_counts) {
  for (const auto& [stored_key, value] : fields.fields()) {
    const std::string_view key = stored_key;
    // Nearly every key has a lower-case second letter, which settles it.
    if (key.size() < 3 || is_ascii_lower(key[1]) || key == "RECORD") continue;
    bool has_lower = false;
    bool has_dot = false;
    for (char c : key) {
      if (is_ascii_lower(c)) {
        has_lower = true;
        break;
      }
      has_dot = has_dot || c == '.';
    }
    // One such key decides for the whole record. "LOCATION.X" is enough either way, while "X10"
    // has no dot and counts only when any upper-case key does. When the loop stops early has_dot
    // may be incomplete, but has_lower then rules the key out.
    if (!has_lower && (any_upper_key_counts || has_dot)) return true;
  }
  return false;
}

void write_text_field(RawFields& out, std::string_view key, const TrackedText& text, bool force) {
  // Only a text that was not stored and has not changed is skipped here; a stored one is set again
  // even when unchanged.
  if (!force && !text.present && text.value == text.value_as_read) return;
  if (!text.value.empty()) {
    out.set(key, text.value);
  } else if (!text.value_as_read.empty()) {
    // Clearing a text removes its plain key and leaves the twin. A text that was empty and still
    // is changes nothing, even when forced.
    out.remove(key);
  }
}


void write_bool_field(RawFields& out, std::string_view key, const TrackedBool& value, bool force) {
  if (value.value) {
    // A true that came from a default, with no stored key, is not added unless forced.
    if (force || value.present || !value.value_as_read) out.set(key, "T");
  } else if (value.value_as_read) {
    // False is expressed by leaving the key out. A stored "t" reads as false, so it stays
    // untouched until the value becomes true.
    out.remove(key);
  }
}

void write_changed_bool_field(const WriteContext& record, RawFields& out, std::string_view key,
                              std::string_view upper_key, bool value) {
  const bool stored = record.stored != nullptr && stored_bool(*record.stored, key);
  // Only a loaded record may skip the write; a new one goes on even when the value equals what is
  // stored.
  if (record.from_record && value == stored) return;
  // Removing the key first moves a changed field to the end and lets it take the record's key
  // style, where a plain set would keep its place.
  out.remove(key);
  if (value) out.set(record.upper_case_keys ? upper_key : key, "T");
}

SchResult<void> write_u32_field(RawFields& out, std::string_view key, const TrackedInteger& value, bool force) {
  // The range is checked before the change, so a value out of range fails even when it was not
  // edited, and the output stays untouched.
  if (value.value < 0 || value.value > 4294967295LL) {
    return std::unexpected(invalid_geometry_value(key, fmt::format("{}", value.value)));
  }
  if (force || value.value != value.value_as_read) write_integer_field(out, key, value, force);
  return {};
}

SchResult<void> write_i16_field(RawFields& out, std::string_view key, std::int64_t value, std::int64_t value_as_read,
                                bool force) {
  if (value < -32768 || value > 32767) return std::unexpected(invalid_geometry_value(key, fmt::format("{}", value)));
  if (force || value != value_as_read) out.set(key, fmt::format("{}", value));
  return {};
}


void set_styled_field(bool upper_case_keys, RawFields& out, std::string_view key, std::string_view upper_key,
                      std::string_view value) {
  // A field that holds the value already is left without a second search.
  if (const auto stored = out.get(key)) {
    if (*stored != value) out.set(key, value);
  } else {
    out.set(upper_case_keys ? upper_key : key, value);
  }
}

void write_changed_integer_field(const WriteContext& record, RawFields& out, std::string_view key,
                                 std::string_view upper_key, std::int64_t value) {
  const std::int64_t stored = record.stored != nullptr ? read_integer_or_zero(*record.stored, key) : 0;
  if (record.from_record && value == stored) return;
  out.remove(key);
  // The key has just been removed, so the last argument must be true: without it a loaded record
  // does not gain a key it lacks. Zero is expressed by leaving the key out.
  if (value != 0) set_integer_field(record.from_record, record.upper_case_keys, out, key, upper_key, value, true);
}

void write_decimal_field(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key, double value,
                         const std::optional<std::string>& stored_text) {
  const double stored = stored_text ? parse_decimal_text(*stored_text, false).value_or(0.0) : 0.0;
  // Numbers are compared, not texts, so a stored "90.50" survives when the value is still 90.5.
  if (from_record && value == stored) return;  // a NaN never equals
  out.remove(key);
  if (value != 0.0) out.set(upper_case_keys ? core::ascii_upper(key) : std::string(key), format_decimal_text(value));
}

SchResult<std::int64_t> check_value_through(std::string_view key, std::int64_t maximum, std::int64_t value) {
  if (value >= 0 && value <= maximum) return value;
  return std::unexpected(invalid_geometry_value(key, fmt::format("expected a value from 0 through {}", maximum)));
}

// The range checks above build their errors here, so they all report the same operation name.
SchError invalid_geometry_value(std::string_view key, std::string_view reason) {
  return invalid_value_error("parse-geometry-record", std::string(key), std::string(reason));
}

RawFields order_record_fields(bool keep_stored_order, RawFields fields,
                              std::span<const std::string_view> kind_keys) {
  if (keep_stored_order) return fields;
  // The builder refers to the local parameter, which lives until finish() has built the result.
  OrderedBuilder builder(fields);
  const auto take = [&](std::string_view key) {
    // The marker is a placeholder and no field key, so it must be caught before the lookup.
    if (key == kVerticesEntry) {
      builder.take_vertices();
      return;
    }
    builder.take_key(key);
    // Taking the twin right after its plain key keeps the two side by side.
    builder.take_key(twin_field_key(key));
  };
  for (std::string_view key : kCommonKeys) take(key);
  for (std::string_view key : kind_keys) take(key);
  return builder.finish();
}

// Puts the given keys first, each with its twin, and adds neither the common keys nor the vertex
// step; kVerticesEntry would be looked up here as an ordinary key.
RawFields reorder_fields(const RawFields& fields, std::span<const std::string_view> keys) {
  OrderedBuilder builder(fields);
  for (std::string_view key : keys) {
    builder.take_key(key);
    builder.take_key(twin_field_key(key));
  }
  return builder.finish();
}

}  // namespace norvex::sch
