/*
 * Converts Windows-1252 bytes to UTF-8 and back through one shared table, and splits decoded
 * record text into key and value pairs. Decoding comes before splitting, so the pairs hold UTF-8.
 */
#include "sch/pins/pin_stream_codec.hpp"

#include <charconv>

namespace norvex::sch {
namespace {
// Indexed by byte minus 0x80, so byte 0x80 gives U+20AC; both directions rely on this order.
constexpr char16_t kHigh[32] = {0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x2C6, 0x2030, 0x160, 0x2039, 0x152, 0x8D, 0x17D, 0x8F,
                                0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178};
}

std::string decode_windows_1252(std::string_view bytes) {
  std::string out;
  for (std::uint8_t b : bytes) append_utf8(out, (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b);
  return out;
}

std::string encode_windows_1252_lossy(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = utf8_sequence_length(static_cast<unsigned char>(text[i]));
    char32_t c = utf8_code_point(text.substr(i, len));
    i += len;
    std::uint8_t b = '?';
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) b = static_cast<std::uint8_t>(c);
    // Gives the slot back as a byte, so U+20AC at slot 0 becomes 0x80; a code point with no match
    // here or above stays '?'.
    for (int k = 0; k < 32; ++k) if (kHigh[k] == c) b = static_cast<std::uint8_t>(0x80 + k);
    out.push_back(b);
  }
  return out;
}

// Runs of '|' yield no empty entries, and only the first '=' splits: "|A=1||B=x=y|C" gives (A, 1),
// (B, x=y) and (C, empty).
std::vector<std::pair<std::string, std::string>> decode_record_text(std::string_view payload) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string text = decode_windows_1252(payload);
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && text[pos] == '|') ++pos;
    if (pos >= text.size()) break;
    std::size_t end = text.find('|', pos);
    if (end == std::string::npos) end = text.size();
    std::string field = text.substr(pos, end - pos);
    std::size_t eq = field.find('=');
    if (eq == std::string::npos) out.emplace_back(field, "");
    else out.emplace_back(field.substr(0, eq), field.substr(eq + 1));
    pos = end;
  }
  return out;
}

}  // namespace norvex::sch
