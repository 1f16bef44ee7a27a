/*
 * Converts between text with real line breaks and pipes and the tilde-escaped form that fits one
 * field value. Encoding and plain decoding first normalize line breaks, then walk the text once.
 * The UTF-16 decoder walks code points instead and treats raw line breaks and unknown escapes
 * differently, so the two decoders are not interchangeable.
 */
#include "sch/kind_fields/multiline_text.hpp"

#include "core/checked_reserve.hpp"
#include "core/plain_text.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"

namespace norvex::sch {

std::string encode_multiline_text(std::string_view text) {
  const std::string normalized = core::normalize_line_breaks(text);
  std::string out;
  core::reserve_bounded(out, normalized.size() + normalized.size() / 8);
  for (char c : normalized) {
    // The tilde itself has to be escaped, or text that already contains "~1" would decode to a
    // line break: "a~1|" becomes "a~~1~2".
    if (c == '~') {
      out += "~~";
    } else if (c == '\n') {
      out += "~1";
    } else if (c == '|') {
      out += "~2";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string decode_multiline_text(std::string_view stored) {
  const std::string normalized = core::normalize_line_breaks(stored);
  std::string out;
  core::reserve_bounded(out, normalized.size());
  for (std::size_t i = 0; i < normalized.size(); ++i) {
    const char c = normalized[i];
    // A tilde at the very end has no partner and is kept; the test also keeps the read of i + 1 in
    // range.
    if (c != '~' || i + 1 == normalized.size()) {
      out.push_back(c);
      continue;
    }
    const char next = normalized[i + 1];
    if (next == '~') {
      out.push_back('~');
      // Skipping the second tilde keeps pairs apart: "~~1" decodes to "~1", not to a tilde and a
      // line break.
      ++i;
    } else if (next == '1') {
      out.push_back('\n');
      ++i;
    } else if (next == '2') {
      out.push_back('|');
      ++i;
    } else {
      // An unknown escape keeps its tilde; the next character is read normally.
      out.push_back('~');
    }
  }
  return out;
}

std::u16string decode_multiline_text_utf16(std::string_view stored) {
  std::string decoded;
  core::reserve_bounded(decoded, stored.size());
  std::size_t i = 0;
  while (i < stored.size()) {
    const char32_t cp = core::next_code_point(stored, i);
    if (cp == '\r' || cp == '\n') continue;
    if (cp != '~') {
      core::append_utf8(decoded, cp);
      continue;
    }
    if (i == stored.size()) {
      decoded.push_back('~');
      break;
    }
    // Takes a whole code point, so an unknown escape such as a tilde before an accented letter
    // drops all bytes of that letter.
    const char32_t next = core::next_code_point(stored, i);
    if (next == '1') {
      decoded += "\r\n";
    } else if (next == '2') {
      decoded.push_back('|');
    } else if (next == '~') {
      decoded.push_back('~');
    }
    // Any other escaped character is dropped together with its tilde.
  }
  return core::utf8_to_utf16(decoded);
}

}  // namespace norvex::sch
