#pragma once

#include <string_view>

namespace norvex::core {

// Whether a surrogate stands without its partner, which utf16_to_utf8 (core/utf16.hpp) would
// replace by U+FFFD; for the callers that refuse such a text instead.
bool has_lone_surrogate(std::u16string_view utf16);

}  // namespace norvex::core
