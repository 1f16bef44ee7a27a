/*
 * Pins the results of the shared compiled-view helpers: path joining is checked against a table of
 * base, relative and joined texts, the counted row lists against a budget that two of them share,
 * and the exact look-ups against empty spans, for the message each reports.
 */
#include "design/internal/compiled_view/view_document/view_lookups.hpp"
#include "design/views.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::compilation {
namespace {

TEST(JoinPortablePath, JoinsOntoTheBaseFolderAndNormalises) {
  struct Case {
    const char* base;
    const char* relative;
    const char* joined;
  };
  // With base p/q.PrjPcb and ../../a, the first .. removes p and the second has nothing left to
  // remove, so it stays and the result is ../a.
  const Case cases[] = {
      {"C:\\work\\proj\\top.PrjPcb", "sheets\\..\\a.SchDoc", "C:/work/proj/a.SchDoc"},
      {"C:\\work\\proj\\top.PrjPcb", "D:\\lib\\x.SchDoc", "D:/lib/x.SchDoc"},
      {"/top.PrjPcb", "a.SchDoc", "a.SchDoc"},
      {"p/q.PrjPcb", "../../a", "../a"},
      {"top.PrjPcb", "a//b///c.SchDoc", "a/b/c.SchDoc"},
      {"x/top.PrjPcb", "//server/share/./a", "//server/share/a"},
      {"/root/p/top.PrjPcb", "./s/a.SchDoc", "/root/p/s/a.SchDoc"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_portable_path(c.base, c.relative), c.joined) << c.relative;
}

TEST(CountedRows, CountsEachNewRowOnceAgainstOneBudget) {
  DerivedRelationshipBudget budget{0, 2};
  CountedNetOccurrences nets;
  CountedQueryIssues issues;
  const json_output::NetOccurrence n{{"I1"}, "N"};
  ASSERT_TRUE(nets.insert(n, budget));
  ASSERT_TRUE(nets.insert(n, budget));
  EXPECT_EQ(nets.rows().size(), 1u);
  EXPECT_EQ(budget.count, 1u);
  ASSERT_TRUE(issues.insert(json_output::QueryIssue{std::nullopt, n, std::nullopt, "r"}, budget));
  // The first net and the issue have used both units of the budget, so this third distinct row is
  // refused and must not reach the list.
  const auto past = nets.insert(json_output::NetOccurrence{{}, "M"}, budget);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message(), "collection_limit at /query: derived relationship count exceeds limit");
  EXPECT_EQ(nets.rows().size(), 1u);
  // A row already listed still passes at the limit.
  EXPECT_TRUE(nets.insert(n, budget));

  DerivedRelationshipBudget none{0, 0};
  CountedNetOccurrences empty;
  EXPECT_FALSE(empty.insert(n, none));
}

TEST(ExactLookups, FailWithTheirMessages) {
  EXPECT_EQ(find_instance_by_exact_ref({}, "U1").error().message(), "exact instance reference unavailable");
  EXPECT_EQ(find_terminal_by_exact_ref({}, "T1").error().message(), "exact terminal reference unavailable");
}

}  // namespace
}  // namespace norvex::design::internal::compilation
