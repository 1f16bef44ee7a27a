/*
 * Converts text between UTF-8 and UTF-16 and counts UTF-16 units without building the converted
 * string. Decoding works from the lead byte: it gives the length, and the bytes of that length
 * give one code point. Input that cannot be decoded yields U+FFFD instead of an error.
 */
#include "sch/pins/utf16_text.hpp"

namespace norvex::sch {

// Bytes that cannot start a sequence, such as 0x80, count as length 1, so the loops built on this
// always move forward.
std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

char32_t utf8_code_point(std::string_view s) {
  if (s.empty()) return 0xFFFD;
  const auto lead = static_cast<unsigned char>(s[0]);
  const std::size_t len = utf8_sequence_length(lead);
  if (len == 1) return lead < 0x80 ? lead : 0xFFFD;
  if (s.size() < len) return 0xFFFD;
  // The shift leaves just the payload bits of the lead byte: for length 3 the mask is 0x0F, so E2
  // 82 AC starts with 2 and ends as 0x20AC.
  char32_t c = lead & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t len = utf8_sequence_length(static_cast<unsigned char>(utf8[i]));
    // A sequence cut off by the end of the text is clipped to what is left and becomes one U+FFFD.
    if (len > utf8.size() - i) len = utf8.size() - i;
    const char32_t c = utf8_code_point(utf8.substr(i, len));
    i += len;
    if (c >= 0x10000) {
      // For U+1F600 the remainder 0xF600 splits into 0x3D and 0x200, giving the pair D83D DE00.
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
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    // A high surrogate is joined only if a low one follows; the bounds test must come before that
    // look ahead.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t len = utf8_sequence_length(static_cast<unsigned char>(utf8[i]));
    // Four-byte sequences encode code points from U+10000 up, which take a surrogate pair.
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units;
}

}  // namespace norvex::sch
