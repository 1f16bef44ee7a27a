#include "design/last_copy_memo.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norvex::design {
namespace {

TEST(LastCopyMemo, WorksOutEachNewCopyAndHandsOnTheSameCopy) {
  LastCopyMemo<std::size_t> memo;
  int computed = 0;
  const auto length = [&](std::string_view text) {
    ++computed;
    return text.size() + 100;
  };
  const std::string page = "page-one";
  const std::string same_bytes = page;
  // An empty text first is worked out, not taken for the memo's empty start.
  EXPECT_EQ(memo.of(std::string_view(), length), 100u);
  EXPECT_EQ(memo.of(page, length), 108u);
  EXPECT_EQ(memo.of(page, length), 108u);
  EXPECT_EQ(computed, 2);
  EXPECT_EQ(memo.of(same_bytes, length), 108u);
  EXPECT_EQ(memo.of(std::string_view(page).substr(0, 4), length), 104u);
  EXPECT_EQ(computed, 4);
}

}  // namespace
}  // namespace norvex::design
