#include "design/internal/assembly_parts/assembly_budget.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/shared_text.hpp"

namespace norvex::design::internal::assembly_parts {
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
  EXPECT_EQ(copy_strings_with_budget(budget, {"a", "bcd", "e"}, "list").error().structured(),
            limit_exceeded("compiler_assembly", "total_generated_string_bytes", 7, 5).structured());
  EXPECT_EQ(budget.total_generated_string_bytes_used, 4u);  // the first text of the list stays charged
  EXPECT_EQ(copy_string_with_budget(budget, "f", "field").value(), "f");
  EXPECT_EQ(budget.total_generated_string_bytes_used, 5u);
}

// A text its owner gives up moves instead of being copied, and is charged and refused exactly as
// its copy: each step below runs on two budgets, one copying and one taking.
TEST(AssemblyBudget, TextsGivenUpAreChargedAndRefusedAsTheirCopies) {
  using Texts = std::vector<std::string>;
  const std::vector<Texts> steps = {{"abc"}, {"abcd"}, {}, {"", "a"}, {"b", "cd", "e"}, {"f"}, {"g"}};
  StringBudget copied;
  StringBudget taken;
  for (StringBudget* budget : {&copied, &taken}) {
    budget->limits.generated_string_bytes = 3;
    budget->limits.total_generated_string_bytes = 7;
  }
  for (const Texts& texts : steps) {
    auto copy = copy_strings_with_budget(copied, texts, "list");
    auto take = public_rows::take_strings_with_budget(taken, Texts(texts));
    ASSERT_EQ(copy.has_value(), take.has_value()) << texts.size();
    if (copy) {
      EXPECT_EQ(*copy, *take);
    } else {
      EXPECT_EQ(copy.error().structured(), take.error().structured());
    }
    EXPECT_EQ(copied.total_generated_string_bytes_used, taken.total_generated_string_bytes_used);
    if (texts.size() != 1) continue;
    auto one = copy_string_with_budget(copied, texts[0], "field");
    auto given = public_rows::take_string_with_budget(taken, std::string(texts[0]));
    ASSERT_EQ(one.has_value(), given.has_value()) << texts[0];
    if (one) {
      EXPECT_EQ(*one, *given);
    } else {
      EXPECT_EQ(one.error().structured(), given.error().structured());
    }
    auto optional = copy_optional_string_with_budget(copied, texts[0], "field");
    auto optional_given = public_rows::take_optional_string_with_budget(taken, texts[0]);
    ASSERT_EQ(optional.has_value(), optional_given.has_value()) << texts[0];
    if (optional) EXPECT_EQ(*optional, *optional_given);
    EXPECT_EQ(copied.total_generated_string_bytes_used, taken.total_generated_string_bytes_used) << texts[0];
  }
  // The ceiling was reached on the way, so the table showed refusals as well as charges.
  EXPECT_EQ(copied.total_generated_string_bytes_used, 7u);
  EXPECT_EQ(public_rows::take_optional_string_with_budget(taken, std::nullopt).value(), std::nullopt);
}

// A shared text is charged as its copy whether the table already holds it as that very copy or
// must enter it, given up or kept alike; a refused text leaves both its field and itself as they
// were, and every later text is skipped.
TEST(AssemblyBudget, SharedTextsAreChargedAsCopiesWhetherTheTableHoldsThemOrNot) {
  StringBudget budget;
  budget.limits.generated_string_bytes = 8;
  budget.limits.total_generated_string_bytes = 20;
  core::SharedTextTable table;
  public_rows::BudgetTexts texts{budget};
  core::SharedText met("abcdef");
  const core::SharedText held = table.adopt(met);
  ASSERT_TRUE(held.shares_copy_with(met));
  struct Case {
    const char* name;
    core::SharedText text;
    bool given;
    const char* field_after;
    std::uint64_t total_after;
  };
  for (Case& c : std::vector<Case>{{"held, kept", held, false, "abcdef", 6},
                                   {"held, given up", held, true, "abcdef", 12},
                                   {"equal copy made apart", core::SharedText("abcdef"), true, "abcdef", 18},
                                   {"empty", core::SharedText(), true, "", 18}}) {
    core::SharedText field;
    if (c.given) {
      texts.share(field, c.text, "field", table);
      EXPECT_TRUE(c.text.empty()) << c.name;
    } else {
      const core::SharedText& kept = c.text;
      texts.share(field, kept, "field", table);
      EXPECT_TRUE(kept.shares_copy_with(held)) << c.name;
    }
    ASSERT_TRUE(texts.result) << c.name;
    EXPECT_EQ(field, c.field_after) << c.name;
    if (!field.empty()) EXPECT_TRUE(field.shares_copy_with(held)) << c.name;
    EXPECT_EQ(budget.total_generated_string_bytes_used, c.total_after) << c.name;
  }
  // The total would pass its ceiling: refused as the copy would be, the field and text untouched.
  core::SharedText field("before");
  core::SharedText refused = held;
  texts.share(field, refused, "field", table);
  ASSERT_FALSE(texts.result);
  EXPECT_EQ(texts.result.error().structured(),
            limit_exceeded("compiler_assembly", "total_generated_string_bytes", 24, 20).structured());
  EXPECT_EQ(field, "before");
  EXPECT_TRUE(refused.shares_copy_with(held));
  core::SharedText later;
  texts.share(later, refused, "field", table);
  EXPECT_TRUE(later.empty());
  EXPECT_TRUE(refused.shares_copy_with(held));
  EXPECT_EQ(budget.total_generated_string_bytes_used, 18u);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
