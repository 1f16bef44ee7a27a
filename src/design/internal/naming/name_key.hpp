#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/case_mapping.hpp"
#include "core/unicode_tables/unicode_tables.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::naming {

// The case mappings beneath the name orderings and keys. They are pinned to fixed Unicode data
// so that a name key written by one build is found by the next: the simple mappings of Unicode
// 15.1 (core/case_mapping.hpp) and the full lowercase mappings of Unicode 16.0.
using core::simple_lowercase_unit;
using core::simple_uppercase_char;

// Walks the UTF-16 units of a text upper-cased character by character with
// simple_uppercase_char; a supplementary character gives its high then its low surrogate.
struct UppercaseUnitCursor {
  explicit UppercaseUnitCursor(std::string_view text) : text(text) {}
  std::string_view text;
  std::size_t pos = 0;
  char16_t pending_low = 0;
};
std::optional<char16_t> next_uppercase_unit(UppercaseUnitCursor& cursor);

// Walks the characters of a text fully lower-cased character by character, without context
// (Unicode 16.0 full lowercase mappings: U+0130 gives U+0069 U+0307, every capital sigma
// gives U+03C3).
struct LowercaseCharCursor {
  explicit LowercaseCharCursor(std::string_view text) : text(text) {}
  std::string_view text;
  std::size_t pos = 0;
  core::unicode_tables::FullCaseMapping pending{};
  std::uint8_t pending_next = 0;
};
std::optional<char32_t> next_lowercase_char(LowercaseCharCursor& cursor);

// The upper-cased copy of a name, used as a map key and compared byte-wise. A key longer than
// `limit` bytes fails with LimitExceeded before anything is allocated; `resource` names what
// the key is for in every error.
DesignResult<std::string> make_name_key(std::string_view text, std::uint64_t limit, std::string_view resource);

}  // namespace norvex::design::internal::naming
