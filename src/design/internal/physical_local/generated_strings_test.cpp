/*
 * Drives the text joiners and the candidate-test counter against very small ceilings, so that the
 * step on either side of each boundary shows. Each test passes one budget through successive
 * calls, so an expectation depends on what the earlier calls charged, and the statements cannot be
 * reordered freely.
 */
#include "design/internal/physical_local/generated_strings.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::physical_local {
namespace {

// std::get throws when the error is of another kind, so a wrong kind fails the test too.
std::string_view resource_of(const DesignError& error) {
  return std::get<DesignError::LimitExceeded>(error.kind).resource;
}

TEST(PhysicalGeneratedStrings, CeilingsAreCheckedBeforeAllocatingAndTheCounterOnlyWrittenOnSuccess) {
  CompiledNetBudget budget;
  budget.limits.generated_string_bytes = 4;
  budget.limits.total_generated_string_bytes = 6;
  EXPECT_EQ(*join_generated_string(budget, {"ab", "", "cd"}), "abcd");
  EXPECT_EQ(budget.total_generated_string_bytes_used, 4u);

  // Five bytes break both ceilings, 5 over 4 for one text and 4 + 5 = 9 over 6 for the total; the
  // expected resource shows that the single text is checked first.
  auto too_long = join_generated_string(budget, {"abc", "de"});
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(resource_of(too_long.error()), "generated_string_bytes");
  // Three bytes fit one text, but 4 + 3 = 7 passes the total of 6. The refused text is not
  // charged, which leaves room for the two bytes below.
  auto over_total = join_generated_string(budget, {"abc"});
  ASSERT_FALSE(over_total.has_value());
  EXPECT_EQ(resource_of(over_total.error()), "total_generated_string_bytes");
  EXPECT_EQ(std::get<DesignError::LimitExceeded>(over_total.error().kind).actual, 7u);
  EXPECT_EQ(budget.total_generated_string_bytes_used, 4u);
  EXPECT_EQ(*join_generated_string(budget, {"ab"}), "ab");  // exactly the total
  EXPECT_EQ(*join_generated_string(budget, {"", ""}), "");   // nothing to charge
  EXPECT_EQ(budget.total_generated_string_bytes_used, 6u);

  // Charging these three texts would add 12 bytes to a total that is already full.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*join_temporary_string(4, {"wxyz"}), "wxyz");
  EXPECT_EQ(budget.total_generated_string_bytes_used, 6u);
  EXPECT_EQ(resource_of(join_temporary_string(4, {"wx", "yz", "!"}).error()), "generated_string_bytes");
}

TEST(PhysicalGeneratedStrings, CandidateTestsFailOnceTheCeilingIsReached) {
  CompiledNetBudget budget;
  budget.limits.name_resolution_candidate_tests = 2;
  ASSERT_TRUE(count_physical_candidate_test(budget).has_value());
  ASSERT_TRUE(count_physical_candidate_test(budget).has_value());
  auto third = count_physical_candidate_test(budget);
  ASSERT_FALSE(third.has_value());
  EXPECT_EQ(third.error().structured(),
            "LimitExceeded { phase: \"physical_local\", resource: \"name_resolution_candidate_tests\", actual: 3, "
            "limit: 2, source_identity: None }");
  // The counter is also far above its ceiling of 2 here, so the overflow has to be tested before
  // the limit.
  budget.name_resolution_candidate_tests_used = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(count_physical_candidate_test(budget).error().structured(),
            "ArithmeticOverflow { phase: \"physical_local\", resource: \"compiled_net_projection\", operation: "
            "\"checked_count\", source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::physical_local
