/*
 * Escapes line breaks, pipes and tildes for storage in one field value, and reverses that as UTF-8
 * or as UTF-16 units. The two decoders differ on purposeful input such as raw line breaks, which
 * the UTF-8 one keeps as "\n" and the UTF-16 one drops, and on unknown escapes. Encoding and then
 * decoding as UTF-8 restores a text except that its line breaks all become "\n".
 */
#include "sch/fields/multiline_text.hpp"

#include "core/unicode_text.hpp"

namespace norvex::sch {

namespace {

// "\r\n" and a lone "\r" both become "\n".
std::string normalize_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      // Skipping the '\n' of a pair makes "\r\n" one break, while "\r\r\n" still gives two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Code points from 0x10000 up become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
// 0xD83D and 0xDE00.
void push_utf16(std::vector<std::uint16_t>& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<std::uint16_t>(cp));
  }
}

}  // namespace

std::string encode_multiline_text(std::string_view text) {
  const std::string normalized = normalize_line_breaks(text);
  std::string out;
  out.reserve(normalized.size() + normalized.size() / 8);
  for (char c : normalized) {
    if (c == '~') {
      // The tilde itself must be doubled, or a literal "~1" in the text would come back as a line
      // break.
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
  const std::string normalized = normalize_line_breaks(stored);
  std::string out;
  out.reserve(normalized.size());
  for (std::size_t i = 0; i < normalized.size(); ++i) {
    const char c = normalized[i];
    if (c != '~' || i + 1 == normalized.size()) {
      out.push_back(c);
      continue;
    }
    const char next = normalized[i + 1];
    if (next == '~') {
      out.push_back('~');
      // Consuming both tildes keeps the second from starting an escape: "~~1" decodes to "~1".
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

std::vector<std::uint16_t> decode_multiline_text_utf16(std::string_view stored) {
  std::vector<std::uint16_t> out;
  out.reserve(stored.size());
  std::size_t i = 0;
  while (i < stored.size()) {
    const char32_t cp = core::next_code_point(stored, i);
    if (cp == '\r' || cp == '\n') continue;
    if (cp != '~') {
      push_utf16(out, cp);
      continue;
    }
    // next_code_point has moved i past the tilde, so reaching the end means the tilde was last; it
    // is kept as text.
    if (i == stored.size()) {
      out.push_back('~');
      break;
    }
    const char32_t next = core::next_code_point(stored, i);
    if (next == '1') {
      out.push_back('\r');
      out.push_back('\n');
    } else if (next == '2') {
      out.push_back('|');
    } else if (next == '~') {
      out.push_back('~');
    }
    // Any other escaped character is dropped together with its tilde.
  }
  return out;
}

std::vector<std::uint16_t> utf8_to_utf16_units(std::string_view text) {
  std::vector<std::uint16_t> out;
  // One unit per byte is enough room, as even a four-byte sequence yields only two units.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) push_utf16(out, core::next_code_point(text, i));
  return out;
}

}  // namespace norvex::sch
