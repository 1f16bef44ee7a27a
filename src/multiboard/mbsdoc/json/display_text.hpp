#pragma once

// The text a diagnostic shows for an offending value: the way a script language prints a
// value's representation (None, True, quoted strings with backslash escapes, brackets and
// braces). The form reaches users, so it is fixed.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/error_text.hpp"
#include "multiboard/mbsdoc/json/lenient_value.hpp"

namespace norvex::multiboard::mbsdoc {

std::string value_display_text(const LenientJsonValue& value);
// Between apostrophes, or double quotes when the text holds an apostrophe and no double quote,
// the other controls written \x and two hexadecimal digits.
std::string quoted_display_text(std::string_view text);
std::string join_display_texts(std::span<const LenientJsonValue> values);
// 2.0, 0.0001, 1e+16, 1e-05, nan, -inf.
std::string display_double_text(double value);

}  // namespace norvex::multiboard::mbsdoc
