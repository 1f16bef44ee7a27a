#include "design/internal/naming/name_key.hpp"

#include "core/checked_arithmetic.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::naming {

namespace {

constexpr std::string_view kPhase = "logical_hierarchy";

}  // namespace

std::optional<char16_t> next_uppercase_unit(UppercaseUnitCursor& cursor) {
  if (cursor.pending_low != 0) {
    const char16_t low = cursor.pending_low;
    cursor.pending_low = 0;
    return low;
  }
  if (cursor.pos >= cursor.text.size()) return std::nullopt;
  const char32_t upper = simple_uppercase_char(core::next_code_point(cursor.text, cursor.pos));
  if (upper < 0x10000) return static_cast<char16_t>(upper);
  cursor.pending_low = static_cast<char16_t>(0xDC00 + ((upper - 0x10000) & 0x3FF));
  return static_cast<char16_t>(0xD800 + ((upper - 0x10000) >> 10));
}

std::optional<char32_t> next_lowercase_char(LowercaseCharCursor& cursor) {
  if (cursor.pending_next < cursor.pending.length) return cursor.pending.chars[cursor.pending_next++];
  if (cursor.pos >= cursor.text.size()) return std::nullopt;
  const auto byte = static_cast<unsigned char>(cursor.text[cursor.pos]);
  if (byte < 0x80) {
    ++cursor.pos;
    return byte >= 'A' && byte <= 'Z' ? char32_t{byte} + ('a' - 'A') : char32_t{byte};
  }
  cursor.pending = core::unicode_tables::full_lowercase_16_0(core::next_code_point(cursor.text, cursor.pos));
  cursor.pending_next = 1;
  return cursor.pending.chars[0];
}

DesignResult<std::string> make_name_key(std::string_view text, std::uint64_t limit, std::string_view resource) {
  // The key is made in the result it is returned in; a refusal takes the result's place.
  DesignResult<std::string> result(std::in_place);
  std::string& key = *result;
  if (core::is_ascii_text(text)) {
    if (text.size() > limit) {
      result = std::unexpected(limit_exceeded(kPhase, resource, text.size(), limit));
      return result;
    }
    // A short name's key fits the room the string holds in place, which needs no allocation.
    if (text.size() > key.capacity()) {
      if (auto room = reserve_items(key, text.size(), kPhase, resource); !room) {
        result = platform::forward_error(room);
        return result;
      }
    }
    // Copied whole and raised in place: a copy and a pass, not an appended byte at a time.
    key.append(text);
    for (char& ch : key) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - ('a' - 'A'));
    }
    return result;
  }
  // The key is measured before it is built, so an over-long name never reserves its length.
  std::uint64_t length = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t upper = simple_uppercase_char(core::next_code_point(text, pos));
    if (core::add_wraps(length, core::utf8_length(upper), &length)) {
      result = std::unexpected(arithmetic_overflow(kPhase, resource, "norvex_name_key_length"));
      return result;
    }
  }
  if (length > limit) {
    result = std::unexpected(limit_exceeded(kPhase, resource, length, limit));
    return result;
  }
  if (auto room = reserve_items(key, length, kPhase, resource); !room) {
    result = platform::forward_error(room);
    return result;
  }
  for (std::size_t pos = 0; pos < text.size();) {
    core::append_utf8(key, simple_uppercase_char(core::next_code_point(text, pos)));
  }
  return result;
}

}  // namespace norvex::design::internal::naming
