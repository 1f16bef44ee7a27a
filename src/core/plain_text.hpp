#pragma once

// Small byte-level readings of plain text shared by readers and writers of many formats.

#include <string>
#include <string_view>

namespace norvex::core {

// 0..15 for a hexadecimal digit of either case, -1 for any other byte.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\r\n" and a lone "\r" both become "\n".
std::string normalize_line_breaks(std::string_view text);

}  // namespace norvex::core
