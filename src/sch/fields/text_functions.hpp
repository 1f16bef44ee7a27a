#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace norvex::sch {

// The field text of a floating-point value: three decimals, ',' between thousands, never an
// exponent; "NaN", "Infinity" and "-Infinity" for the special values.
std::string format_decimal_text(double value);
// A decimal number text (trailing NULs ignored), optionally with an exponent; also the words
// Infinity and NaN in any letter case with an optional sign. Nothing for any other text.
std::optional<double> parse_decimal_text(std::string_view text, bool allow_exponent);
// A library reference as a storage name: the ten characters a storage name cannot hold become
// '_', and a result of 32 UTF-16 units or more is cut to its first 30 units (29 where the 30th
// would split a character beyond the BMP).
std::string sanitize_storage_name(std::string_view reference);
// The pipe escapes of a decoded field value undone, always as a new text.
std::string unescape_pipe_characters_copy(std::string_view text);

}  // namespace norvex::sch
