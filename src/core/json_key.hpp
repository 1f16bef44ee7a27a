#pragma once

// A member's name as the JSON writer takes it, and the test for bytes a string literal cannot
// hold as they are. A name written in the program is tested when the program is built, so the
// writer copies it with its separator and colon without looking at it again.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace norvex::core {

namespace json_writer_detail {

// Whether any of the eight bytes of `word` needs an escape: one below 0x20, a quotation mark or
// a backslash (the tests for a byte below a value and for a zero byte tell exactly whether
// there is one, not which).
constexpr bool word_needs_escape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto has_zero = [](std::uint64_t w) { return ((w - kOnes) & ~w & kHighs) != 0; };
  return ((word - kOnes * 0x20) & ~word & kHighs) != 0 || has_zero(word ^ (kOnes * '"')) ||
         has_zero(word ^ (kOnes * '\\'));
}

#if defined(__SSE2__)
// The bytes among sixteen that need an escape, one bit each, the first lowest. A byte below 0x20
// or the quotation mark (0x22), and no other, is at most 0x20 with its second bit flipped, so
// that one comparison finds both.
[[gnu::always_inline]] inline unsigned escape_mask16(__m128i bytes) {
  const __m128i flipped = _mm_xor_si128(bytes, _mm_set1_epi8(0x02));
  const __m128i control_or_quote = _mm_cmpeq_epi8(_mm_min_epu8(flipped, _mm_set1_epi8(0x20)), flipped);
  const __m128i backslash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control_or_quote, backslash)));
}
[[gnu::always_inline]] inline unsigned escape_mask16(const char* at) {
  return escape_mask16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}
#endif

// Whether any byte of the text needs an escape, sixteen or eight bytes at a time. The last
// bytes are read with the ones before them, and a text shorter than eight as two overlapping
// halves (or, under four, its bytes among spaces, which need none): bytes read twice change
// nothing.
inline bool text_needs_escape(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    for (std::size_t i = 0; n - i >= 16; i += 16) {
      if (escape_mask16(p + i) != 0) return true;
    }
    return n % 16 != 0 && escape_mask16(p + n - 16) != 0;
  }
#endif
  const auto load8 = [](const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    return word;
  };
  if (n >= 8) {
    for (std::size_t i = 0; n - i >= 8; i += 8) {
      if (word_needs_escape(load8(p + i))) return true;
    }
    return n % 8 != 0 && word_needs_escape(load8(p + n - 8));
  }
  if (n >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    return word_needs_escape(low | (std::uint64_t{high} << 32));
  }
  if (n == 0) return false;
  const auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
  return word_needs_escape(0x2020202020000000ULL | byte(p[0]) | (byte(p[n / 2]) << 8) | (byte(p[n - 1]) << 16));
}

}  // namespace json_writer_detail

class JsonKey {
 public:
  // A name in the program's text.
  template <std::size_t N>
  consteval JsonKey(const char (&text)[N]) : text_(text, N - 1), plain_(!needs_escape(text_)) {}
  // A name made at run time (or held in a table made when the program is built).
  constexpr JsonKey(std::string_view text) : text_(text), plain_(!needs_escape(text)) {}
  JsonKey(const std::string& text) : JsonKey(std::string_view(text)) {}

  constexpr std::string_view text() const { return text_; }
  // Whether the name goes between quotation marks as it is.
  constexpr bool plain() const { return plain_; }
  constexpr operator std::string_view() const { return text_; }

 private:
  static constexpr bool needs_escape(std::string_view text) {
    if consteval {
      // A byte at a time among spaces, which need none.
      for (const char c : text) {
        if (json_writer_detail::word_needs_escape(0x2020202020202000ULL | static_cast<unsigned char>(c))) return true;
      }
      return false;
    } else {
      return json_writer_detail::text_needs_escape(text);
    }
  }

  std::string_view text_;
  bool plain_;
};

}  // namespace norvex::core
