#pragma once

// Test helper: the output budget of a review document and a generator of awkward texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "design_review/documents/review_output_buffer.hpp"

namespace norvex::design_review::documents::testing {

// A document written with a budget of exactly its length is whole; one byte less fails with the
// budget's message, and what the buffer holds is the text without its final line feed, the
// refused piece.
template <class WriteMembers>
void expect_budget_is_exact(WriteMembers&& write_members) {
  const auto text = write_review_document(UINT64_MAX, write_members);
  ASSERT_TRUE(text.has_value());
  ASSERT_FALSE(text->empty());
  ASSERT_EQ(text->back(), '\n');

  const auto exact = write_review_document(text->size(), write_members);
  ASSERT_TRUE(exact.has_value()) << exact.error().text();
  EXPECT_EQ(*exact, *text);

  ReviewOutputBuffer short_by_one(text->size() - 1);
  EXPECT_FALSE(write_review_document_into(short_by_one, write_members));
  ASSERT_TRUE(short_by_one.failure().has_value());
  EXPECT_EQ(short_by_one.failure()->message, kReviewOutputExceeded);
  EXPECT_EQ(short_by_one.failure()->kind, platform::IoErrorKind::Other);
  EXPECT_EQ(short_by_one.bytes(), text->substr(0, text->size() - 1));

  const auto refused = write_review_document(text->size() - 1, write_members);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), kReviewOutputExceeded);
}

// Texts that test escaping and byte-exact keeping: empty, quotes, backslashes, control
// characters, a line break, non-ASCII letters and a four-byte character.
inline std::string awkward_text(std::mt19937& random) {
  static const char* const kPieces[] = {"",     "a",   "\"",   "\\",          "\n",         "\t",  "\x01", "/",
                                        "\xc3\xa9", "GND", "NET 1", "\xf0\x9f\x94\x8c", "\xe2\x82\xac", "{}", "[", " "};
  std::string out;
  const int pieces = std::uniform_int_distribution<int>(0, 4)(random);
  for (int i = 0; i < pieces; ++i) out += kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(random)];
  return out;
}

inline bool coin(std::mt19937& random) { return std::uniform_int_distribution<int>(0, 1)(random) == 1; }

inline std::size_t count_up_to(std::mt19937& random, std::size_t most) {
  return std::uniform_int_distribution<std::size_t>(0, most)(random);
}

}  // namespace norvex::design_review::documents::testing
