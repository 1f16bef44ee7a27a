/*
 * Writes a record's current values back into its RawFields map and leaves unchanged fields alone,
 * so they keep their stored text. The text writers also remove the twin key, because
 * get_text_preferring_utf8 reads the twin first and a stale one would hide the new text. A changed
 * integer or flag is removed and then added again at the end, and absence stands for 0 or false.
 */
#include "sch/fields/field_rewrite.hpp"

#include <charconv>
#include <string>

#include "core/unicode_text.hpp"
#include "sch/fields/field_key.hpp"

namespace norvex::sch {

// The longest value, -9223372036854775808, takes exactly the 20 bytes of text_, so the conversion
// fits; no NUL follows the digits, so read them through view().
IntegerText::IntegerText(std::int64_t value)
    : size_(static_cast<std::uint8_t>(std::to_chars(text_, text_ + sizeof text_, value).ptr - text_)) {}

void set_integer_field(bool loaded, bool upper_case_new_keys, RawFields& fields, std::string_view key,
                       std::string_view upper_key, std::int64_t value, bool forced) {
  const IntegerText text(value);
  // A stored text that is already the value's stays without a second search.
  if (const auto stored = fields.get(key)) {
    // The comparison is by text, not by number: a stored "07" is rewritten as "7".
    if (*stored != text.view()) fields.set(key, text);
  } else if (forced || !loaded) {
    fields.set(upper_case_new_keys ? upper_key : key, text);
  }
}

void write_utf8_twin(RawFields& fields, std::string_view key, std::string_view text, std::string_view text_as_read,
                     bool forced) {
  if (text == text_as_read && !forced) return;
  if (!text.empty()) {
    fields.remove(twin_field_key(key));
    fields.set(key, text);
  } else if (text != text_as_read) {
    // An empty text that was already empty when read changes nothing, even when forced.
    fields.remove(key);
    fields.remove(twin_field_key(key));
  }
}

void rewrite_text_field(bool loaded, bool upper_case_new_keys, RawFields& fields, std::string_view key,
                        const TrackedText& text) {
  if (loaded && text.value == text.value_as_read) return;
  if (!text.value.empty()) {
    fields.remove(twin_field_key(key));
    if (fields.contains(key) || !upper_case_new_keys) {
      fields.set(key, text.value);
    } else {
      fields.set(core::ascii_upper(key), text.value);
    }
  } else {
    fields.remove(key);
    fields.remove(twin_field_key(key));
  }
}

void rewrite_integer_field(bool loaded, bool upper_case_new_keys, RawFields& fields, std::string_view key,
                           std::int64_t current, std::int64_t stored) {
  if (loaded && current == stored) return;
  fields.remove(key);
  if (current == 0) return;
  // The key was just removed, so the lookup inside finds nothing; forced is what lets a loaded
  // record append it.
  set_integer_field(loaded, upper_case_new_keys, fields, key, core::ascii_upper(key), current, true);
}

void rewrite_bool_field(bool loaded, bool upper_case_new_keys, RawFields& fields, std::string_view key, bool current,
                        bool stored) {
  if (loaded && current == stored) return;
  fields.remove(key);
  if (!current) return;
  fields.set(upper_case_new_keys ? core::ascii_upper(key) : std::string(key), std::string("T"));
}

}  // namespace norvex::sch
