#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/uuid.hpp"

namespace norvex::design::prepared_identity {

// The identities of a prepared design are name-based UUIDs (version 5, URL namespace) over the
// canonical identity text of a tagged JSON array. The text is compact JSON in pure ASCII: no
// white space, strings with the short escapes for the quotation mark, reverse solidus,
// backspace, form feed, line feed, carriage return and tab, \u00XX for the other controls, and
// every code point from U+007F up as the \uXXXX escapes of its UTF-16 units (lower-case hex,
// surrogate pairs high first), so that an identity depends on the code points alone. An
// invalid UTF-8 sequence reads as U+FFFD.

inline constexpr std::string_view kIdentityTag = "norvex.design.identity.c0";
inline constexpr std::string_view kIdentityScope = "schematic-refactor";

// Writes a canonical identity text piece by piece; the commas between the elements of an
// array are its own business.
class IdentityTextWriter {
 public:
  IdentityTextWriter& open_array();
  IdentityTextWriter& close_array();
  IdentityTextWriter& null();
  IdentityTextWriter& integer(std::int64_t value);
  IdentityTextWriter& string(std::string_view utf8);
  // A string element whose body is already escaped (append_identity_string_body).
  IdentityTextWriter& escaped_string(std::string_view body);
  // An element that is already canonical identity text (a nested value written earlier).
  IdentityTextWriter& canonical(std::string_view text);
  // Room for a text of this many bytes, so that writing it grows the text once.
  void reserve(std::size_t bytes) { text_.reserve(bytes); }
  // Empty again, its room kept for the next text.
  void clear() {
    text_.clear();
    filled_.clear();
  }

  const std::string& text() const { return text_; }
  std::string take() && { return std::move(text_); }

 private:
  void element();

  std::string text_;
  // Per open array, '1' once it holds an element: a short string, so that the few levels an
  // identity nests need no allocation of their own.
  std::string filled_;
};

// The escaped form of a text in ASCII alone (core/json_ascii_text.hpp), without its quotation
// marks, appended to `out`.
void append_identity_string_body(std::string& out, std::string_view utf8);

// The canonical identity text of a JSON value (object members in their stored order; a number
// that is not an integer in its shortest form, booleans as true and false). Never fails.
std::string canonical_identity_text(const core::JsonValue& value);

// The identity of a value of a kind: the UUID, in 36 lower-case characters, of the canonical
// text of ["norvex.design.identity.c0", "schematic-refactor", kind, value].
std::string design_identity_uuid(std::string_view kind, const core::JsonValue& value);
// The same for a value already written as canonical identity text.
std::string design_identity_uuid_of_text(std::string_view kind, std::string_view canonical_value);

// The identities of one kind, for a caller that makes many: the hashed text's beginning, up to
// and with the kind, is hashed once for all of them.
class KindIdentities {
 public:
  explicit KindIdentities(std::string_view kind);

  // design_identity_uuid_of_text(kind, canonical_value).
  std::string uuid_of_text(std::string_view canonical_value) const;

 private:
  core::NameBasedUuidV5 beginning_;
};

}  // namespace norvex::design::prepared_identity
