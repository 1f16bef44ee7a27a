#pragma once

#include <string>
#include <string_view>

namespace norvex::core {

// --- Unicode 16.0 ---

// Every character replaced by its full lowercase mapping: "İ" becomes "i" and U+0307. An
// invalid UTF-8 sequence reads as U+FFFD. (Beside the other case mappings of case_mapping.hpp.)
std::string full_lowercase_text_16_0(std::string_view text);

}  // namespace norvex::core
