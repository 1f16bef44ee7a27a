#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace norvex::core {

// Tests of the eight bytes of a word at once, for looking through short texts a word at a time
// instead of a byte at a time. Each answers exactly for the word as a whole; which byte answered
// is not told.
inline constexpr std::uint64_t kEveryByteOne = 0x0101010101010101ULL;
inline constexpr std::uint64_t kEveryByteHigh = 0x8080808080808080ULL;

// Whether some byte of `w` is below `n` (`n` at most 128).
constexpr bool any_byte_below(std::uint64_t w, std::uint8_t n) {
  return ((w - kEveryByteOne * n) & ~w & kEveryByteHigh) != 0;
}
// Whether some byte of `w` is above `n` (`n` below 128).
constexpr bool any_byte_above(std::uint64_t w, std::uint8_t n) {
  return (((w + kEveryByteOne * static_cast<std::uint8_t>(127 - n)) | w) & kEveryByteHigh) != 0;
}
// Whether some byte of `w` is `c`.
constexpr bool any_byte_is(std::uint64_t w, char c) {
  return any_byte_below(w ^ (kEveryByteOne * static_cast<std::uint8_t>(c)), 1);
}
// Whether every byte of `w` is `c`.
constexpr bool every_byte_is(std::uint64_t w, char c) { return w == kEveryByteOne * static_cast<std::uint8_t>(c); }

// The eight bytes at `p` as a word, in the machine's order.
inline std::uint64_t word_at(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whether two texts of `n` bytes hold the same bytes, a word at a time (overlapping words cover
// any size): for short texts such as keys, where a call to compare them costs more than the
// comparison, and so always in line.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (word_at(a + i) != word_at(b + i)) return false;
    }
    return word_at(a + n - 8) == word_at(b + n - 8);
  }
  if (n >= 4) {
    std::uint32_t halves[4];
    std::memcpy(&halves[0], a, 4);
    std::memcpy(&halves[1], a + n - 4, 4);
    std::memcpy(&halves[2], b, 4);
    std::memcpy(&halves[3], b + n - 4, 4);
    return halves[0] == halves[2] && halves[1] == halves[3];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Whether `word_test` holds for some word of a text of at least four bytes, taken eight bytes at a
// time: the last word ends at the text's end, overlapping the one before, and a text shorter than
// eight bytes is one word made of its first and its last four bytes. Every byte of the text lies
// in some word and no word holds a byte from outside it, so any test of "some byte is..." or
// "every byte is..." answers for the text.
template <class WordTest>
bool any_text_word(std::string_view text, WordTest&& word_test) {
  const char* p = text.data();
  const std::size_t n = text.size();
  if (n < 8) {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&last, p + n - 4, sizeof last);
    return word_test(std::uint64_t{first} | std::uint64_t{last} << 32);
  }
  for (std::size_t i = 0; i + 8 < n; i += 8) {
    if (word_test(word_at(p + i))) return true;
  }
  return word_test(word_at(p + n - 8));
}

// Whether some byte of a text of any size answers: `word_test` for its words as above, or
// `byte_test` for each byte of a text shorter than four bytes.
template <class WordTest, class ByteTest>
bool any_text_byte(std::string_view text, WordTest&& word_test, ByteTest&& byte_test) {
  if (text.size() >= 4) return any_text_word(text, word_test);
  for (char c : text) {
    if (byte_test(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

}  // namespace norvex::core
