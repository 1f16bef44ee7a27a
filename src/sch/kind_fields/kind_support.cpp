/*
 * Edits and checks raw record fields on behalf of several record kinds. The setters choose the
 * spelling of a new key, and the range checks return their error before anything is assigned. The
 * parsing helpers work with two forms of one record: the trimmed fields give the values, while the
 * fields as stored decide presence and are kept for writing.
 */
#include "sch/kind_fields/kind_support.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/unicode_text.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "sch/record/record_common.hpp"
#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {

void remove_text_key(RawFields& fields, std::string_view key) {
  fields.remove(key);
  fields.remove(twin_field_key(key));
}

void set_styled(RawFields& fields, bool upper_case_keys, std::string_view key, std::string value) {
  if (fields.contains(key) || !upper_case_keys) {
    fields.set(std::string(key), std::move(value));
  } else {
    fields.set(core::ascii_upper(key), std::move(value));
  }
}

void rewrite_styled(RawFields& fields, bool upper_case_keys, std::string_view key, std::string value) {
  // With the old entry gone, set_styled finds no key to replace, so the spelling follows
  // upper_case_keys alone.
  fields.remove(key);
  set_styled(fields, upper_case_keys, key, std::move(value));
}

std::int64_t stored_i32_or_zero(const RawFields& fields, std::string_view key) {
  const auto value = stored_integer(fields, key);
  // A missing key and a number out of range give the same result: 2147483648 reads as 0.
  return value && fits_i32(*value) ? *value : 0;
}

SchResult<void> check_font_id(std::string_view field, std::int64_t font_id) {
  if (!fits_i16(font_id)) return std::unexpected(geometry_error(field, std::to_string(font_id)));
  return {};
}

SchResult<void> set_font_id(TrackedInteger& font, std::string_view field, std::int64_t font_id) {
  if (auto ok = check_font_id(field, font_id); !ok) return ok;
  font.value = font_id;
  return {};
}

SchError geometry_error(std::string_view field, std::string_view reason) {
  return invalid_value_error("parse-geometry-record", field, reason);
}

SchResult<void> check_through(std::string_view field, std::int64_t value, std::int64_t max) {
  if (value < 0 || value > max) {
    return std::unexpected(geometry_error(field, fmt::format("expected a value from 0 through {}", max)));
  }
  return {};
}

RawFields trimmed_fields(const RawFields& fields) { return trim_field_values(fields); }

TrackedText unique_id_as_stored(const TrackedText& unique_id, const RawFields& stored) {
  TrackedText result = unique_id;
  // With no stored fields there is nothing to take presence from, so the flags stay as they came.
  // Otherwise a record holding just the twin ends with plain_present false and present true.
  if (stored.empty()) return result;
  result.plain_present = stored.contains("UniqueID");
  result.utf8_present = stored.contains("%UTF8%UniqueID");
  result.present = result.plain_present || result.utf8_present;
  return result;
}

SchResult<RecordCommon> parse_common_keeping(const RawFields& trimmed, const RawFields& stored) {
  auto common = parse_record_common(trimmed);
  if (!common) return platform::forward_error(common);
  // The typed values come from the trimmed fields, but writing must start from the untrimmed ones.
  common->kept_fields = stored;
  return common;
}

}  // namespace norvex::sch
