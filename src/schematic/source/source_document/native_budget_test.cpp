#include "schematic/source/source_document/native_budget.hpp"
#include "schematic/source/source_document/source_document.hpp"

#include <gtest/gtest.h>

namespace norvex::schematic::source_document {
namespace {

TEST(NativeBudget, TheCeilingIsInclusiveAndAFailureKeepsTheTotal) {
  NativeBudget budget(134217712);
  const auto table = alloc_empty_table_16<OptionalSlot>(1, budget);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(budget.total(), kNativeBudgetCeiling);
  const auto more = alloc_flag_table(1, budget);
  ASSERT_FALSE(more.has_value());
  EXPECT_EQ(more.error().reason(), kAllocationLimit);
  EXPECT_EQ(budget.total(), kNativeBudgetCeiling);
}

TEST(NativeBudget, AnOverflowingChargeIsTheLimitAndNeverReachesTheAllocator) {
  NativeBudget budget(10);
  const auto huge = reserve_list<std::uint64_t>(UINT64_MAX / 4, kWordWeight, budget);
  ASSERT_FALSE(huge.has_value());
  EXPECT_TRUE(std::holds_alternative<NativeImportError::Limit>(huge.error().kind));
  EXPECT_EQ(budget.total(), 10u);
  EXPECT_FALSE(budget.charge(UINT64_MAX, 1).has_value());
  EXPECT_EQ(budget.total(), 10u);
}

TEST(NativeBudget, TablesAreFilledAndListsOnlyReserved) {
  NativeBudget budget;
  const auto empty = alloc_flag_table(0, budget);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(budget.total(), 0u);
  const auto filled = alloc_table<int>(3, kTable48Weight, budget, 7);
  ASSERT_TRUE(filled.has_value());
  EXPECT_EQ(*filled, (std::vector<int>{7, 7, 7}));
  const auto words = reserve_word_list(5, budget);
  ASSERT_TRUE(words.has_value());
  EXPECT_TRUE(words->empty());
  EXPECT_GE(words->capacity(), 5u);
  EXPECT_EQ(budget.total(), 3 * 48 + 5 * 8u);
}

}  // namespace
}  // namespace norvex::schematic::source_document
