/*
 * Pins down which field find_limit_breach names, using a value one past its default, two breaches
 * at once and a lowered limit.
 */
#include "sch/schdoc/schdoc_limits.hpp"

#include <gtest/gtest.h>

namespace norvex::sch::schdoc {
namespace {

TEST(SchDocumentLimits, DefaultsPassAndTheFirstBreachIsNamed) {
  EXPECT_FALSE(find_limit_breach(SchDocumentLimits{}).has_value());

  SchDocumentLimits output;
  output.json_output_bytes = 536'870'913;
  auto breach = find_limit_breach(output);
  ASSERT_TRUE(breach.has_value());
  EXPECT_EQ(breach->resource, "json_output_bytes");
  EXPECT_EQ(breach->actual, 536'870'913u);
  EXPECT_EQ(breach->limit, 536'870'912u);

  // Both fields are too high; the depth is reported because its row comes before json_items.
  SchDocumentLimits two;
  two.json_recursion_depth = 129;
  two.json_items = 3'000'001;
  breach = find_limit_breach(two);
  ASSERT_TRUE(breach.has_value());
  EXPECT_EQ(breach->resource, "json_recursion_depth");
  EXPECT_EQ(breach->actual, 129u);
  EXPECT_EQ(breach->limit, 128u);

  // Lowering a field is allowed, so 10 is no breach.
  SchDocumentLimits lowered;
  lowered.json_output_bytes = 10;
  EXPECT_FALSE(find_limit_breach(lowered).has_value());
}

}  // namespace
}  // namespace norvex::sch::schdoc
