#include "core/byte_words.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace norvex::core {
namespace {

std::uint64_t word_of(const unsigned char (&bytes)[8]) {
  std::uint64_t w;
  std::memcpy(&w, bytes, sizeof w);
  return w;
}

// Each word test answers as a test of every byte does: for every byte value at every place in an
// otherwise plain word (where a borrow or carry from one byte could leak into the next), and for
// random words.
TEST(ByteWords, WordTestsAnswerAsByteTests) {
  std::vector<std::uint64_t> words;
  std::vector<std::vector<unsigned char>> bytes_of;
  for (int place = 0; place < 8; ++place) {
    for (int value = 0; value < 256; ++value) {
      for (const unsigned char filler : {0x41, 0x20, 0x80, 0x00}) {
        unsigned char bytes[8];
        std::memset(bytes, filler, sizeof bytes);
        bytes[place] = static_cast<unsigned char>(value);
        words.push_back(word_of(bytes));
        bytes_of.emplace_back(bytes, bytes + 8);
      }
    }
  }
  std::mt19937_64 random(8);
  for (int i = 0; i < 20000; ++i) {
    unsigned char bytes[8];
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    words.push_back(word_of(bytes));
    bytes_of.emplace_back(bytes, bytes + 8);
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto& bytes = bytes_of[i];
    const auto some = [&](auto test) {
      for (unsigned char b : bytes) {
        if (test(b)) return true;
      }
      return false;
    };
    for (int n : {1, 0x20, 0x80}) {
      ASSERT_EQ(any_byte_below(words[i], static_cast<std::uint8_t>(n)), some([&](unsigned char b) { return b < n; }))
          << i << " below " << n;
    }
    for (int n : {0, 0x7E, 0x7F - 1}) {
      ASSERT_EQ(any_byte_above(words[i], static_cast<std::uint8_t>(n)), some([&](unsigned char b) { return b > n; }))
          << i << " above " << n;
    }
    for (char c : {'|', '%', '\0', ' '}) {
      ASSERT_EQ(any_byte_is(words[i], c), some([&](unsigned char b) { return b == static_cast<unsigned char>(c); }))
          << i << " is " << int{c};
      ASSERT_EQ(every_byte_is(words[i], c), !some([&](unsigned char b) { return b != static_cast<unsigned char>(c); }))
          << i << " every " << int{c};
    }
  }
}

// A text's words together hold every byte of the text and nothing beyond it, at every length from
// four bytes up, with the byte looked for at every place.
TEST(ByteWords, TextWordsCoverEveryByteAndNoMore) {
  for (std::size_t n = 4; n <= 40; ++n) {
    for (std::size_t place = 0; place < n; ++place) {
      // The text sits between bytes that would answer, so that a word reaching past either end
      // shows.
      std::string buffer(n + 16, '|');
      std::string text(n, 'a');
      text[place] = '%';
      buffer.replace(8, n, text);
      const std::string_view view(buffer.data() + 8, n);
      EXPECT_TRUE(any_text_word(view, [](std::uint64_t w) { return any_byte_is(w, '%'); })) << n << " " << place;
      EXPECT_FALSE(any_text_word(view, [](std::uint64_t w) { return any_byte_is(w, '|'); })) << n << " " << place;
    }
  }
}

}  // namespace
}  // namespace norvex::core
