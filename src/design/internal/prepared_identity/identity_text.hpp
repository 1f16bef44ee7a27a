#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/uuid.hpp"
#include "design/internal/identity/canonical_json.hpp"

namespace norvex::design::internal::prepared_identity {

// The identities of a prepared design are name-based UUIDs (version 5, URL namespace) over the
// canonical identity text of a tagged JSON array. The text is compact JSON in pure ASCII: no
// white space, strings with the short escapes for the quotation mark, reverse solidus,
// backspace, form feed, line feed, carriage return and tab, \u00XX for the other controls, and
// every code point from U+007F up as the \uXXXX escapes of its UTF-16 units (lower-case hex,
// surrogate pairs high first), so that an identity depends on the code points alone. An
// invalid UTF-8 sequence reads as U+FFFD. It is the canonical text's form for the prepared design
// (design/internal/identity/canonical_json.hpp).

inline constexpr std::string_view kIdentityTag = "norvex.design.identity.c0";
inline constexpr std::string_view kIdentityScope = "schematic-refactor";

// The identity texts are written by the one canonical writer, in the prepared design's form.
using identity::DesignIdentityText;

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

}  // namespace norvex::design::internal::prepared_identity
