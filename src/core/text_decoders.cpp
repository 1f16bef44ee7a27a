/*
 * Finds the first fault in UTF-8 bytes, and turns UTF-16 and UTF-32 bytes into UTF-8. The check
 * alternates between skipping a run of ASCII and judging one longer sequence by a rule chosen from
 * its lead byte. Both decoders read their units through one loader that handles either byte order,
 * and add a single U+FFFD for leftover bytes.
 */
#include "core/text_decoders.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/bytes.hpp"
#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "core/utf16.hpp"

namespace norvex::core {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The range the second byte of a sequence must fall in, by lead byte; the later bytes are
// plain continuation bytes 80..BF.
struct LeadRule {
  std::uint8_t length;
  std::uint8_t second_low;
  std::uint8_t second_high;
};

// Length 0 marks a byte that begins no sequence: 80..C1 and F5..FF. ED must be tested before the
// range E1..EF that contains it, or the encoded surrogate ED A0 80 would pass. The narrowed ranges
// after E0 and F0 shut out overlong forms, and the one after F4 shuts out values above U+10FFFF.
LeadRule lead_rule(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The mask tests the top bit of all eight bytes, so the host's byte order does not matter; memcpy
// allows any alignment.
bool all_ascii8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return (word & 0x8080808080808080ULL) == 0;
}

// The first byte from `i` on that is not ASCII, or `size`: the texts checked are mostly long
// ASCII runs, passed over sixty-four bytes at a time.
std::size_t ascii_run_end(const char* data, std::size_t size, std::size_t i) {
#if defined(__SSE2__)
  const auto load = [&](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)); };
  // `i` never passes `size`, so the unsigned subtraction cannot wrap. A block with a high bit is
  // left unconsumed for the smaller steps to find the exact byte.
  for (; size - i >= 64; i += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(load(i), load(i + 16)), _mm_or_si128(load(i + 32), load(i + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; size - i >= 16; i += 16) {
    // Bit n of the mask belongs to byte n: high bytes at 5 and 9 give 0x220, whose five trailing
    // zeros lead to i + 5.
    if (const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(load(i))); high != 0) {
      return i + static_cast<std::size_t>(std::countr_zero(high));
    }
  }
#endif
  for (; size - i >= 8 && all_ascii8(data + i); i += 8) {
  }
  while (i < size && static_cast<std::uint8_t>(data[i]) < 0x80) ++i;
  return i;
}

// Bytes 3D D8 give 0xD83D in little-endian order and 0x3DD8 in big-endian order.
std::uint32_t load_unit(const char* p, std::size_t width, ByteOrder order) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const auto b = static_cast<std::uint8_t>(p[order == ByteOrder::Little ? i : width - 1 - i]);
    value |= static_cast<std::uint32_t>(b) << (8 * i);
  }
  return value;
}

}  // namespace

// `from` must stand at the start of a sequence, since a continuation byte there is reported as a
// fault.
std::optional<Utf8Error> find_utf8_error(std::string_view bytes, std::size_t from) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = from;
  while (i < size) {
    i = ascii_run_end(data, size, i);
    if (i == size) break;
    const auto lead = static_cast<std::uint8_t>(data[i]);
    const LeadRule rule = lead_rule(lead);
    if (rule.length == 0) return Utf8Error{i, 1};
    for (std::size_t k = 1; k < rule.length; ++k) {
      // Bytes are judged in order before the end is noticed: E0 80 at the end is a fault of length
      // 1, while E0 A0 is a sequence cut short.
      if (i + k >= size) return Utf8Error{i, std::nullopt};
      const auto b = static_cast<std::uint8_t>(data[i + k]);
      const std::uint8_t low = k == 1 ? rule.second_low : 0x80;
      const std::uint8_t high = k == 1 ? rule.second_high : 0xBF;
      // `k` is the number of bytes accepted so far: F0 9F 98 followed by "x" fails at k = 3, and
      // the "x" is not part of the fault.
      if (b < low || b > high) return Utf8Error{i, k};
    }
    i += rule.length;
  }
  return std::nullopt;
}

std::string decode_utf16_bytes(std::string_view bytes, ByteOrder order) {
  std::u16string units;
  core::reserve_bounded(units, bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) units += static_cast<char16_t>(load_unit(bytes.data() + i, 2, order));
  std::string out = utf16_to_utf8(units);
  if (bytes.size() % 2 != 0) out += kReplacement;
  return out;
}

std::string decode_utf32_bytes(std::string_view bytes, ByteOrder order) {
  std::string out;
  core::reserve_bounded(out, bytes.size());
  std::size_t i = 0;
  // Six bytes give one unit and stop at i = 4; the two left over become one replacement below.
  for (; i + 4 <= bytes.size(); i += 4) {
    const std::uint32_t unit = load_unit(bytes.data() + i, 4, order);
    const bool scalar = unit <= 0x10FFFF && (unit < 0xD800 || unit > 0xDFFF);
    append_utf8(out, scalar ? static_cast<char32_t>(unit) : U'\uFFFD');
  }
  if (i < bytes.size()) out += kReplacement;
  return out;
}

}  // namespace norvex::core
