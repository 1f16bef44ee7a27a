#pragma once

#include <string_view>

namespace norvex::pcb {

// Whether a text can stand as a value in property text without changing its framing: no
// control character (U+0000 to U+001F, U+007F) and no "|". Works on UTF-8 and on code-page
// bytes alike, since those bytes stand only for those characters in both.
inline bool framing_safe_text(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == '|' || c == 0x7F) return false;
  }
  return true;
}

}  // namespace norvex::pcb
