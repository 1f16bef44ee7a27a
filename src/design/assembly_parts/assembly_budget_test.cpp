/*
 * Checks that a text is held to a ceiling on its own length and to one on the running total, and
 * that a refused text is not charged.
 */
#include "design/assembly_parts/assembly_budget.hpp"

#include <gtest/gtest.h>

namespace norvex::design::assembly_parts {
namespace {

TEST(AssemblyBudget, TextsAreCheckedAgainstBothCeilingsBeforeTheyAreCopied) {
  StringBudget budget;
  budget.limits.generated_string_bytes = 3;
  budget.limits.total_generated_string_bytes = 5;
  EXPECT_EQ(copy_string_with_budget(budget, "abc", "field").value(), "abc");
  EXPECT_EQ(copy_string_with_budget(budget, "abcd", "field").error().structured(),
            limit_exceeded("compiler_assembly", "generated_string_bytes", 4, 3).structured());
  EXPECT_EQ(copy_optional_string_with_budget(budget, std::nullopt, "field").value(), std::nullopt);
  EXPECT_EQ(copy_string_with_budget(budget, "", "field").value(), "");
  // 3 bytes are already used: "a" brings the total to 4, and "bcd" would bring it to 7, over the
  // ceiling of 5.
  EXPECT_EQ(copy_strings_with_budget(budget, {"a", "bcd", "e"}, "list").error().structured(),
            limit_exceeded("compiler_assembly", "total_generated_string_bytes", 7, 5).structured());
  EXPECT_EQ(budget.total_generated_string_bytes_used, 4u);  // the first text of the list stays charged
  // A total equal to the ceiling is still accepted: 4 + 1 = 5.
  EXPECT_EQ(copy_string_with_budget(budget, "f", "field").value(), "f");
  EXPECT_EQ(budget.total_generated_string_bytes_used, 5u);
}

}  // namespace
}  // namespace norvex::design::assembly_parts
