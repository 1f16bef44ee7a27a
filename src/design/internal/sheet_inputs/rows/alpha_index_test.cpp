/*
 * Checks the channel letters where their count grows, and that zero and negative indices give
 * empty text.
 */
#include "design/internal/sheet_inputs/rows/alpha_index.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::assembly_parts::rows {
namespace {

TEST(AlphaIndex, ChannelLettersOfSignedIndices) {
  struct Case {
    std::int64_t index;
    const char* letters;
  };
  // 26 + 676 + 17576 = 18278, so ZZZ is the last three-letter index.
  for (const Case& c : std::initializer_list<Case>{
           {1, "A"}, {27, "AA"}, {703, "AAA"}, {18278, "ZZZ"}, {18279, "AAAA"}, {0, ""}, {-5, ""}}) {
    EXPECT_EQ(format_alpha_index(c.index), c.letters) << c.index;
  }
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::rows
