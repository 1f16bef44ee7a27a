/*
 * Checks the buffer at and just past its limit: through write_all, which returns the error, and
 * through write, which returns false and stores it.
 */
#include "design_review/documents/review_output_buffer.hpp"

#include <gtest/gtest.h>

namespace norvex::design_review::documents {
namespace {

TEST(ReviewOutputBuffer, TakesWritesUpToItsLimitAndRefusesAWriteWholeThatWouldPassIt) {
  ReviewOutputBuffer buffer(10);
  EXPECT_TRUE(buffer.write_all("abcd").has_value());
  // 4 + 6 bytes reach the limit of 10 exactly, so one more byte must fail.
  EXPECT_TRUE(buffer.write_all("efghij").has_value());
  const auto refused = buffer.write_all("k");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, platform::IoErrorKind::Other);
  EXPECT_EQ(refused.error().display(), "Review output exceeds max_output_bytes");
  EXPECT_EQ(buffer.bytes(), "abcdefghij");
  // Nothing always fits, even in a full buffer.
  EXPECT_TRUE(buffer.write_all("").has_value());

  ReviewOutputBuffer seven(10);
  ASSERT_TRUE(seven.write_all("1234567").has_value());
  // 7 + 4 is 11, so not even the three bytes that would fit are taken.
  EXPECT_FALSE(seven.write_all("89ab").has_value());
  EXPECT_EQ(seven.bytes(), "1234567");
}

TEST(ReviewOutputBuffer, AsASinkKeepsItsFirstFailure) {
  ReviewOutputBuffer buffer(3);
  EXPECT_TRUE(buffer.write("ab"));
  EXPECT_FALSE(buffer.failure().has_value());
  // 2 + 2 passes the limit of 3.
  EXPECT_FALSE(buffer.write("cd"));
  ASSERT_TRUE(buffer.failure().has_value());
  EXPECT_EQ(buffer.failure()->message, "Review output exceeds max_output_bytes");
  EXPECT_EQ(buffer.bytes(), "ab");
}

}  // namespace
}  // namespace norvex::design_review::documents
