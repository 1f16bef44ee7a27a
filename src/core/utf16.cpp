/*
 * Converts text between UTF-8 and UTF-16 one character at a time, with malformed input replaced
 * instead of reported. The pairing test in has_lone_surrogate repeats the one in utf16_to_utf8,
 * and the two must change together for its answer to match what the conversion replaces.
 */
#include "core/utf16.hpp"

#include "core/utf16_surrogates.hpp"

#include "core/bytes.hpp"
#include "core/unicode_text.hpp"
#include "core/checked_reserve.hpp"

namespace norvex::core {

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  // The byte count is an upper bound: four bytes become at most two units, and shorter sequences
  // one.
  core::reserve_bounded(out, utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = next_code_point(utf8, pos);
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, giving D83D and then DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
  std::string out;
  core::reserve_bounded(out, utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      // Without this step the low surrogate would be read again as a lone one.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

bool has_lone_surrogate(std::u16string_view utf16) {
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

std::string utf8_to_utf16le_bytes(std::string_view utf8) {
  const std::u16string units = utf8_to_utf16(utf8);
  std::string out;
  core::reserve_bounded(out, units.size() * 2);
  // No byte order mark is written ahead of the units.
  for (char16_t u : units) append_le<std::uint16_t>(out, u);
  return out;
}

}  // namespace norvex::core
