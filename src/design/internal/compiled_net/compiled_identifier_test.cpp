/*
 * Checks both the exact text that build_compiled_identifier makes and what it does to the running
 * byte total. Each test reuses one budget from call to call, so the total carries over and later
 * expectations depend on the order of the calls.
 */
#include "design/internal/compiled_net/compiled_identifier.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace norvex::design::internal::compiled_net {
namespace {

TEST(CompiledIdentifier, JoinsTextsAndDecimalNumbersUnescaped) {
  CompiledNetBudget budget;
  using S = std::string_view;
  using N = std::uint64_t;
  // A successful build must raise the total by exactly the text's size; a refused one comes back
  // as `error`, which matches none of the expected texts.
  const auto build = [&budget](std::initializer_list<IdentifierPart> parts) {
    const std::uint64_t before = budget.total_generated_string_bytes_used;
    auto id = build_compiled_identifier(budget, parts);
    if (!id) return std::string("error");
    EXPECT_EQ(budget.total_generated_string_bytes_used - before, id->size());
    return *id;
  };
  EXPECT_EQ(build({S("D"), S(":local_net:"), N{3}, S(":"), S("GND")}), "D:local_net:3:GND");
  EXPECT_EQ(build({S("N"), S(":graphical:"), S("junction"), S(":"), N{4}, S(":"), S("J7")}),
            "N:graphical:junction:4:J7");
  // Zero still takes one digit, and the empty text adds nothing between its two colons.
  EXPECT_EQ(build({N{0}, S(":"), S(""), S(":"), N{10}}), "0::10");
  // The twenty digits of the largest value follow 99 directly: adjoining numbers get no separator.
  EXPECT_EQ(build({S("A:B"), N{99}, N{std::numeric_limits<std::uint64_t>::max()}}), "A:B9918446744073709551615");
}

TEST(CompiledIdentifier, CeilingsAreCheckedBeforeAnythingIsCharged) {
  CompiledNetBudget budget;
  budget.limits.generated_string_bytes = 5;
  budget.limits.total_generated_string_bytes = 9;
  ASSERT_TRUE(build_compiled_identifier(budget, {std::string_view("ab"), std::uint64_t{100}}).has_value());
  EXPECT_EQ(budget.total_generated_string_bytes_used, 5u);

  // 3 + 3 = 6 bytes breaks the ceiling of 5, and 5 + 6 = 11 would break the total of 9 too; the
  // ceiling on one text is the one named.
  auto too_long = build_compiled_identifier(budget, {std::string_view("abc"), std::uint64_t{100}});
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().structured(),
            "LimitExceeded { phase: \"compiled_net_adapter\", resource: \"generated_string_bytes\", actual: 6, "
            "limit: 5, source_identity: None }");
  EXPECT_EQ(budget.total_generated_string_bytes_used, 5u);

  // Five bytes pass the ceiling on one text, but 5 + 5 = 10 is past 9.
  auto over_total = build_compiled_identifier(budget, {std::string_view("abcde")});
  ASSERT_FALSE(over_total.has_value());
  const auto& exceeded = std::get<DesignError::LimitExceeded>(over_total.error().kind);
  EXPECT_EQ(exceeded.resource, "total_generated_string_bytes");
  EXPECT_EQ(exceeded.actual, 10u);
  EXPECT_EQ(budget.total_generated_string_bytes_used, 5u);

  // Exactly at the total passes and is stored.
  ASSERT_TRUE(build_compiled_identifier(budget, {std::string_view("abcd")}).has_value());
  EXPECT_EQ(budget.total_generated_string_bytes_used, 9u);

  // A total that the text would carry past its largest value is an overflow, and stays as it was.
  budget.limits.total_generated_string_bytes = std::numeric_limits<std::uint64_t>::max();
  // No total can exceed this ceiling, so only wrapping can refuse: two bytes more would give 0.
  budget.total_generated_string_bytes_used = std::numeric_limits<std::uint64_t>::max() - 1;
  auto wrapped = build_compiled_identifier(budget, {std::string_view("ab")});
  ASSERT_FALSE(wrapped.has_value());
  EXPECT_EQ(wrapped.error().structured(),
            "ArithmeticOverflow { phase: \"compiled_net_adapter\", resource: \"compiled_net_evidence\", "
            "operation: \"checked_count\", source_identity: None }");
  EXPECT_EQ(budget.total_generated_string_bytes_used, std::numeric_limits<std::uint64_t>::max() - 1);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_net
