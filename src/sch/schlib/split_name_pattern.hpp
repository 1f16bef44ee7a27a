#pragma once

// The file-name pattern of a split: "{symbol_name}" stands for the symbol's name, "{{" and
// "}}" for single braces, every other character for itself.

#include <expected>
#include <string>
#include <string_view>

namespace norvex::sch::schlib {

// The expansion of the pattern for one symbol, or the reason the pattern is refused.
std::expected<std::string, std::string_view> expand_split_name_pattern(std::string_view pattern,
                                                                       std::string_view symbol_name);

// Whether an expansion names one file directly inside the output folder: not empty, not "."
// or "..", no slash or backslash, no drive prefix such as "C:".
bool is_relative_basename(std::string_view name);

}  // namespace norvex::sch::schlib
