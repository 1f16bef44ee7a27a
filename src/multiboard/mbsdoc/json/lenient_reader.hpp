#pragma once

// The reader of the tolerant JSON dialect the suite writes into system documents: comments,
// single-quoted strings, unquoted names, undefined, NaN and the infinities, constructor calls,
// hexadecimal and octal integers, integers beyond 64 bits, empty slots, trailing commas and any
// Unicode byte order mark. Any other departure ends the read with one fixed message and the
// code-point position where it was met.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "multiboard/mbsdoc/json/lenient_value.hpp"

namespace norvex::multiboard::mbsdoc {

inline constexpr int kLenientMaxDepth = 64;

// The whole member as a value; none when it holds only white space and comments. The members
// of the root object named in `text_member_names` (compared ignoring ASCII case) keep a number
// or a literal as its text. Every value kept is charged its own record and the bytes of its
// text and key; a tree that would pass `value_byte_limit` is not built (an over_limit error
// naming the limit), so what a member builds stays within a fixed size whatever it holds. A
// nested object that gives a key again keeps its last value in the first one's place; with
// `repeated_keys`, each such key is listed there once, in the order first met.
std::expected<std::optional<LenientJsonValue>, LenientJsonError> parse_lenient_json(
    std::string_view bytes, std::span<const std::string_view> text_member_names = {},
    std::uint64_t value_byte_limit = UINT64_MAX, std::vector<std::string>* repeated_keys = nullptr);

// Whether a code point may stand in an unquoted name or a constructor name: a letter or decimal
// digit of the Basic Multilingual Plane.
bool is_letter_or_digit(char32_t c);

}  // namespace norvex::multiboard::mbsdoc
