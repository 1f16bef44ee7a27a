#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace norvex::core {

// Unicode collation of the locale en-US with its default options (tertiary strength, variable
// characters not ignorable, no case level, no case-first order, no numeric order). The collator
// is built once per process from the collation data built into the program.

// The sort key of a UTF-8 text: two keys compare byte by byte as their texts collate. Fails
// with a reason when the collation data does not provide en-US collation.
std::expected<std::string, std::string> en_us_collation_key(std::string_view utf8);

}  // namespace norvex::core
