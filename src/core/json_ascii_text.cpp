#include "core/json_ascii_text.hpp"

#include <cstring>

#include "core/json_writer.hpp"
#include "core/unicode_text.hpp"

namespace norvex::core {

namespace {

// The two-character escapes; 0 where a character has none.
char short_escape(char32_t c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case 0x08: return 'b';
    case 0x09: return 't';
    case 0x0A: return 'n';
    case 0x0C: return 'f';
    case 0x0D: return 'r';
    default: return 0;
  }
}

std::uint64_t escaped_length(char32_t c) {
  if (short_escape(c) != 0) return 2;
  if (c >= 0x20 && c <= 0x7E) return 1;
  return c <= 0xFFFF ? 6 : 12;
}

void append_unit_escape(std::string& out, char32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char escape[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                          kHex[unit & 0xF]};
  out.append(escape, 6);
}

// The character at `pos`, read as one byte when it is ASCII.
char32_t next_character(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return byte;
  }
  return next_code_point(text, pos);
}

#if defined(__SSE2__)
// The bytes among the sixteen at `at` that do not stand for themselves, one bit each, the first
// lowest: those a JSON string must escape, and those above 0x7E, which are written as \u escapes.
unsigned special_mask16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i high = _mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(0x7F)), bytes);
  return json_writer_detail::escape_mask16(at) | static_cast<unsigned>(_mm_movemask_epi8(high));
}
#endif

// The end of the run of bytes from `pos` that stand for themselves: the texts of identities
// are nearly all such bytes, and a run is copied or counted at once, sixteen bytes a step.
std::size_t plain_run_end(std::string_view text, std::size_t pos) {
#if defined(__SSE2__)
  while (text.size() - pos >= 16) {
    if (const unsigned special = special_mask16(text.data() + pos); special != 0) {
      return pos + static_cast<std::size_t>(__builtin_ctz(special));
    }
    pos += 16;
  }
#endif
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\') break;
    ++pos;
  }
  return pos;
}

}  // namespace

void append_json_ascii_string_body(std::string& out, std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (const std::size_t end = plain_run_end(utf8, pos); end != pos) {
      out.append(utf8.data() + pos, end - pos);
      pos = end;
      continue;
    }
    const char32_t c = next_character(utf8, pos);
    if (const char escape = short_escape(c); escape != 0) {
      out.push_back('\\');
      out.push_back(escape);
    } else if (c >= 0x20 && c <= 0x7E) {
      out.push_back(static_cast<char>(c));
    } else if (c <= 0xFFFF) {
      append_unit_escape(out, c);
    } else {
      const char32_t offset = c - 0x10000;
      append_unit_escape(out, 0xD800 + (offset >> 10));
      append_unit_escape(out, 0xDC00 + (offset & 0x3FF));
    }
  }
}

bool is_plain_json_ascii(std::string_view utf8) {
#if defined(__SSE2__)
  // Sixteen bytes a step, the last step over the final sixteen, which may overlap bytes already
  // read; a shorter text is read from a copy padded with a plain byte.
  if (utf8.size() < 16) {
    char padded[16];
    std::memset(padded, 'a', sizeof padded);
    std::memcpy(padded, utf8.data(), utf8.size());
    return special_mask16(padded) == 0;
  }
  for (std::size_t pos = 0; utf8.size() - pos > 16; pos += 16) {
    if (special_mask16(utf8.data() + pos) != 0) return false;
  }
  return special_mask16(utf8.data() + utf8.size() - 16) == 0;
#else
  return plain_run_end(utf8, 0) == utf8.size();
#endif
}

std::uint64_t json_ascii_string_body_length(std::string_view utf8) {
  std::uint64_t length = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (const std::size_t end = plain_run_end(utf8, pos); end != pos) {
      length += end - pos;
      pos = end;
      continue;
    }
    length += escaped_length(next_character(utf8, pos));
  }
  return length;
}

}  // namespace norvex::core
