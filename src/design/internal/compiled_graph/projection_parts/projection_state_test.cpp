#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"

#include <gtest/gtest.h>

#include <map>
#include <initializer_list>
#include <optional>
#include <string>

namespace norvex::design::internal::compiled_graph::projection_parts {
namespace {

// A page met again hands out the copy it was first given, whether it is the page met last or one
// met before others, and pages apart never share one.
TEST(PageRefs, EachPageHasOneCopyHoweverItsRowsInterleave) {
  PageRefs refs;
  std::map<std::string, core::SharedText> first_copies;
  for (const char* page : {"P1", "P1", "P2", "P1", "P3", "P2", "", "P2", "P1"}) {
    SCOPED_TRACE(page);
    const std::optional<core::SharedText> shared = refs.share(page);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, page);
    const auto [first, met_now] = first_copies.try_emplace(page, *shared);
    if (!met_now) EXPECT_TRUE(first->second.shares_copy_with(*shared));
  }
  EXPECT_FALSE(first_copies.at("P1").shares_copy_with(first_copies.at("P2")));
}

// A walk in entry order takes each entry at its place only when the key is made of the very
// texts entered there; a key met again, a copy of a text, another pair sharing one text or a key
// never entered is found by its texts, and leaves the walk's place where it was.
TEST(TextPairViewTable, FindInOrderTakesOnlyTheEnteredTextsAtTheirPlace) {
  const std::string n1 = "N1", n2 = "N2", p1 = "P1", p2 = "P2";
  const std::string n1_copy = n1, absent = "N9";
  TextPairViewTable<int> table;
  ASSERT_TRUE(table.try_reserve(3));
  ASSERT_TRUE(table.try_emplace(TextPairView(n1, p1), 1));
  ASSERT_TRUE(table.try_emplace(TextPairView(n1, p2), 2));
  ASSERT_TRUE(table.try_emplace(TextPairView(n2, p1), 3));
  struct Case {
    const std::string* net;
    const std::string* page;
    std::optional<int> value;
    std::size_t next_after;
  };
  std::size_t next = 0;
  for (const Case& c : std::initializer_list<Case>{{&n1, &p2, 2, 0},
                                                   {&n1, &p1, 1, 1},
                                                   {&n1, &p1, 1, 1},
                                                   {&n1_copy, &p2, 2, 1},
                                                   {&n1, &p2, 2, 2},
                                                   {&absent, &p1, std::nullopt, 2},
                                                   {&n2, &p1, 3, 3},
                                                   {&n2, &p1, 3, 3}}) {
    SCOPED_TRACE(*c.net + "/" + *c.page + " at " + std::to_string(next));
    const int* found = table.find_in_order(TextPairView(*c.net, *c.page), next);
    EXPECT_EQ(found ? std::optional<int>(*found) : std::nullopt, c.value);
    EXPECT_EQ(next, c.next_after);
  }
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection_parts
