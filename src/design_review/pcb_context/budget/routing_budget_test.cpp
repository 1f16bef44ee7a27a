/*
 * Checks the budget at its exact limits, where an amount equal to the limit passes and one more
 * fails. The tests use limits of a few units so that the running totals can be followed by hand,
 * and several checks in a test share one budget, which makes their order matter.
 */
#include "design_review/pcb_context/budget/routing_budget.hpp"

#include <gtest/gtest.h>

namespace norvex::design_review::pcb_context {
namespace {

using design::internal::project::ContractLimits;

TEST(RoutingContextBudget, ALimitEqualToTheAmountUsedPasses) {
  ContractLimits limits;
  limits.max_array_elements = 3;
  limits.max_string_bytes = 4;
  limits.max_total_string_bytes = 10;
  RoutingContextBudget budget(limits);
  // Three charges reach the limit of 3, and the fourth, on the next line, is the first to exceed
  // it.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.charge_element());
  EXPECT_EQ(budget.charge_element().error(), kArrayElementsExceeded);

  EXPECT_EQ(*copy_budgeted_text(budget, "abcd"), "abcd");
  // Five bytes break the limit of 4 for a single string, although the total of 9 is still within
  // 10.
  EXPECT_EQ(copy_budgeted_text(budget, "abcde").error(), kStringsExceeded);
  EXPECT_EQ(budget.string_bytes_used(), 9u);  // the refused bytes stay counted
  EXPECT_EQ(*copy_budgeted_text(budget, ""), "");
  // This byte brings the total from 9 to exactly 10, so every later non-empty text is refused,
  // while the empty optional text still passes because it is not charged.
  EXPECT_EQ(*take_budgeted_text(budget, "a"), "a");
  EXPECT_EQ(take_budgeted_text(budget, "b").error(), kStringsExceeded);
  EXPECT_EQ(*admit_optional_text(budget, ""), std::nullopt);
  EXPECT_EQ(admit_optional_text(budget, "c").error(), kStringsExceeded);
}

TEST(RoutingContextBudget, SourceRecordsAreCheckedAgainstTheRecordLimits) {
  ContractLimits limits;
  limits.max_input_bytes = 12;
  limits.max_object_members = 2;
  limits.max_string_bytes = 3;
  struct Case {
    std::string_view text;
    std::string_view error;  // empty: passes
  };
  const Case cases[] = {
      {"", ""},
      {"|A=abc|BB=xy", ""},  // exactly max_input_bytes
      {"|A=abc|BB=xyz", kRecordExceedsInput},
      {"|A=abcd", kFieldBytesExceeded},
      {"|ABCD=a", kFieldBytesExceeded},
      {"|A=1|B=2|C=3", kRecordFieldsExceeded},
      {"|A=1|B=2|CCCC=3", kRecordExceedsInput},
  };
  // The third field of "|A=1|B=2|C=3" breaks the member limit, since that text is exactly 12 bytes
  // long. With CCCC as the key the text has 15 bytes, so the length error comes first.
  for (const auto& c : cases) {
    const auto checked = check_pcb_source_record(limits, c.text);
    EXPECT_EQ(checked ? std::string() : checked.error(), c.error) << c.text;
  }
  // The count is tested before the lengths of the field that is one too many.
  limits.max_input_bytes = 100;
  EXPECT_EQ(check_pcb_source_record(limits, "|A=1|B=2|CCCC=3").error(), kRecordFieldsExceeded);
  // At zero even one field is too many, but a text without an equals sign yields no field and
  // passes.
  limits.max_object_members = 0;
  EXPECT_EQ(check_pcb_source_record(limits, "|A=1").error(), kRecordFieldsExceeded);
  EXPECT_TRUE(check_pcb_source_record(limits, "|no field"));
}

TEST(RoutingContextBudget, StoredMembersStopAtTheFirstMissingNumber) {
  ContractLimits limits;
  RoutingContextBudget budget(limits);
  // M1 is absent, so M2 is not reached and only "A" is returned and charged.
  EXPECT_EQ(*project_stored_members("|NAME=C|M0=A|M2=C", budget), (std::vector<std::string>{"A"}));
  EXPECT_EQ(budget.array_elements_used(), 1u);
  limits.max_array_elements = 2;
  // The budget keeps its own copy of the limits, so a new one is needed for the changed value. The
  // record has only two members but three fields, and the fields are what is counted.
  RoutingContextBudget small(limits);
  EXPECT_EQ(project_stored_members("|NAME=C|M0=A|M1=B", small).error(), kCollectionExceeded);
}

TEST(RoutingContextBudget, DiagnosticsAreChargedAndAnEmptyIdentityIsAbsent) {
  ContractLimits limits;
  limits.max_total_string_bytes = 12;
  RoutingContextBudget budget(limits);
  std::vector<documents::RoutingContextDiagnostic> diagnostics;
  // Code, message and collection take 1 + 1 + 4 = 6 bytes.
  ASSERT_TRUE(push_routing_diagnostic(diagnostics, budget, "c", "m", {.collection = "nets", .index = 7}));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].identity, std::nullopt);
  EXPECT_EQ(diagnostics[0].source_index, 7u);
  EXPECT_EQ(budget.string_bytes_used(), 6u);
  // The same three texts bring the total to exactly 12, and the three bytes of the identity then
  // exceed it.
  EXPECT_EQ(push_routing_diagnostic(diagnostics, budget, "c", "m", {.collection = "nets", .identity = "abc"}).error(),
            kStringsExceeded);
  // The refused warning was not appended in part.
  EXPECT_EQ(diagnostics.size(), 1u);
}

}  // namespace
}  // namespace norvex::design_review::pcb_context
