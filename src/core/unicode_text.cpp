#include "core/unicode_text.hpp"

#include "core/checked_reserve.hpp"
#include "core/text_decoders.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace norvex::core {

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // ICU works on int32_t offsets; record texts never come near that size, but a longer
  // text is still walked correctly by reading from a window that starts at `pos`.
  const std::size_t window = std::min<std::size_t>(text.size() - pos, 8);
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(bytes + pos, i, static_cast<int32_t>(window), c);
  pos += static_cast<std::size_t>(i);
  return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t start = pos;
    if (next_code_point(bytes, pos) == 0xFFFD && bytes.substr(start, pos - start) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::optional<Utf8Error> error = find_utf8_error(bytes);
  if (!error) return std::string(bytes);
  std::string out;
  core::reserve_bounded(out, bytes.size() + 2);
  std::size_t pos = 0;
  for (; error; error = find_utf8_error(bytes, pos)) {
    out.append(bytes.substr(pos, error->valid_up_to - pos));
    out += "\xEF\xBF\xBD";
    pos = error->valid_up_to + error->error_len.value_or(bytes.size() - error->valid_up_to);
  }
  out.append(bytes.substr(pos));
  return out;
}

bool is_unicode_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

namespace {

// An end byte that settles its end: ASCII other than white space, as nearly every value has.
bool settled_end(char c) {
  return static_cast<unsigned char>(c) < 0x80 && !is_unicode_white_space(static_cast<unsigned char>(c));
}

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
  // Text that begins and ends with ASCII other than white space is settled by its two end bytes.
  if (text.empty() || (settled_end(text.front()) && settled_end(text.back()))) return text;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_unicode_white_space(next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && end - start < 4) --start;
    std::size_t probe = start;
    const char32_t c = next_code_point(text, probe);
    if (probe != end || !is_unicode_white_space(c)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool has_surrounding_white_space(std::string_view text) {
  if (text.empty()) return false;
  return trim_unicode_white_space(text).size() != text.size();
}

namespace {

// Counts the characters of a text, each weighing one, or two when `pairs_count_twice` and it
// lies beyond the BMP (a UTF-16 surrogate pair).
std::size_t count_characters(std::string_view utf8, bool pairs_count_twice) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  std::int32_t i = 0;
  std::size_t count = 0;
  while (i < length) {
    // Eight ASCII bytes are eight characters: most texts are taken eight bytes at a time.
    if (length - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        count += 8;
        continue;
      }
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    count += (pairs_count_twice && c > 0xFFFF) ? 2 : 1;
  }
  return count;
}

}  // namespace

std::size_t scalar_count(std::string_view utf8) { return count_characters(utf8, false); }

std::size_t utf16_length(std::string_view utf8) { return count_characters(utf8, true); }

std::strong_ordering compare_utf16_units(std::string_view a, std::string_view b) {
  // The first UTF-16 unit of a character: the character below U+10000, its high surrogate above.
  auto first_unit = [](char32_t c) -> char32_t { return c < 0x10000 ? c : 0xD800 + ((c - 0x10000) >> 10); };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j] && static_cast<unsigned char>(a[i]) < 0x80) {
      ++i;
      ++j;
      continue;
    }
    const char32_t ca = next_code_point(a, i);
    const char32_t cb = next_code_point(b, j);
    if (ca == cb) continue;
    const char32_t ua = first_unit(ca);
    const char32_t ub = first_unit(cb);
    // Equal high surrogates: the low surrogates follow the characters' order.
    return ua != ub ? ua <=> ub : ca <=> cb;
  }
  return (a.size() - i != 0) <=> (b.size() - j != 0);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

bool ascii_equal_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool ascii_ends_with_ignore_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && ascii_equal_ignore_case(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace norvex::core
