#pragma once

#include <cstdint>
#include <string_view>

#include "sch/fields/raw_fields.hpp"
#include "sch/fields/tracked_field.hpp"

namespace norvex::sch {

// A decimal integer's text, as std::to_string writes it, held in place: writers set it or
// compare it with the stored text without a string on the heap.
class IntegerText {
 public:
  explicit IntegerText(std::int64_t value);
  std::string_view view() const { return std::string_view(text_, size_); }
  operator std::string_view() const { return view(); }

 private:
  char text_[20];
  std::uint8_t size_ = 0;
};

// Field writers shared by the common fields and the record kinds. `loaded` is the record's
// flag for having been read from a stream; `upper_case_new_keys` asks that a key not yet
// present be added in ASCII upper case.

// Writes a decimal integer: in place when the key exists; appended (under `upper_key` when
// `upper_case_new_keys`) only when forced or the record is not loaded.
void set_integer_field(bool loaded, bool upper_case_new_keys, RawFields& fields, std::string_view key,
                       std::string_view upper_key, std::int64_t value, bool forced);

// Writes a text under its plain key and drops the stored "%UTF8%" twin; an empty text that
// changed removes both. Nothing happens when the text is unchanged and not forced.
void write_utf8_twin(RawFields& fields, std::string_view key, std::string_view text, std::string_view text_as_read,
                     bool forced);

// Change-tracking rewrites: nothing for an unchanged field of a loaded record. A changed text
// is replaced in place; a changed integer or flag is removed and, unless 0 or false, appended.
void rewrite_text_field(bool loaded, bool upper_case_new_keys, RawFields& fields, std::string_view key,
                        const TrackedText& text);
void rewrite_integer_field(bool loaded, bool upper_case_new_keys, RawFields& fields, std::string_view key,
                           std::int64_t current, std::int64_t stored);
void rewrite_bool_field(bool loaded, bool upper_case_new_keys, RawFields& fields, std::string_view key, bool current,
                        bool stored);

}  // namespace norvex::sch
