#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schematic/contacts/source_contacts/contact_sheet_test_support.hpp"
#include "schematic/contacts/source_contacts/mixed_run.hpp"

namespace norvex::schematic::source_contacts {
namespace {

constexpr std::int32_t kRowsExtent = 2147483647;
// The least budget the sheet below passes with: any change to what the analysis charges moves it.
constexpr std::uint64_t kLeastBudget = 216576;

bool refused_by_budget(const SourceRenderResult<SourceContacts>& result) {
  if (result) return false;
  const auto* limit = std::get_if<SourceRenderError::Limit>(&result.error().kind);
  return limit != nullptr && limit->reason == "canonical_byte_limit";
}

// Every table and index of the analysis is charged to one budget, and the least budget a sheet
// passes with is the sum of what each step charges at its peak. That figure is the same as
// before the analysis shared its indexes between steps: a step that stopped charging for the
// index it no longer builds (or charged it twice) moves it.
TEST(MixedBudget, TheLeastBudgetASheetPassesWithIsUnchanged) {
  // Enough pieces that every index of the analysis splits its nodes.
  const auto sheet = testing::bus_entry_rows({.units = 40, .columns = 5, .label_every = 3, .bent = true});
  const auto full = mixed::build_mixed_source_contacts_within(sheet->document, kRowsExtent, kRowsExtent, kContactByteLimit);
  ASSERT_TRUE(full.has_value()) << full.error().structured();
  std::uint64_t refused = 0, passed = kContactByteLimit;
  while (passed - refused > 1) {
    const std::uint64_t mid = refused + (passed - refused) / 2;
    const auto result = mixed::build_mixed_source_contacts_within(sheet->document, kRowsExtent, kRowsExtent, mid);
    if (result) {
      passed = mid;
    } else {
      ASSERT_TRUE(refused_by_budget(result)) << result.error().structured();
      refused = mid;
    }
  }
  EXPECT_EQ(passed, kLeastBudget);
  // Just below, every limit is refused the same way; at it, the output is the full one.
  for (std::uint64_t limit = passed - 1; limit + 64 >= passed && limit > 0; --limit) {
    EXPECT_TRUE(refused_by_budget(mixed::build_mixed_source_contacts_within(sheet->document, kRowsExtent, kRowsExtent, limit)))
        << limit;
  }
  const auto least = mixed::build_mixed_source_contacts_within(sheet->document, kRowsExtent, kRowsExtent, passed);
  ASSERT_TRUE(least.has_value());
  EXPECT_EQ(least->junction_sites, full->junction_sites);
  EXPECT_EQ(least->middle_contacts, full->middle_contacts);
  EXPECT_EQ(least->mixed->link_groups, full->mixed->link_groups);
}

}  // namespace
}  // namespace norvex::schematic::source_contacts
