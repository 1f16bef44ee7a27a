#include "core/shared_list.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace norvex::core {
namespace {

using List = SharedList<std::string>;

static_assert(sizeof(List) == sizeof(void*));
static_assert(std::is_nothrow_move_constructible_v<List> && std::is_nothrow_move_assignable_v<List>);

// A copy holds the very list of the original; a holder that changes it, by any of the members
// that change a list, gets a list of its own and every other holder keeps the old values.
TEST(SharedList, CopiesShareUntilOneChanges) {
  struct Case {
    const char* change;
    void (*apply)(List&);
    std::vector<std::string> after;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"push_back", [](List& l) { l.push_back("c"); }, {"a", "b", "c"}},
           {"emplace_back", [](List& l) { l.emplace_back(1, 'z'); }, {"a", "b", "z"}},
           {"edit", [](List& l) { l.edit()[0] = "x"; }, {"x", "b"}},
           {"assign", [](List& l) { l = {"q"}; }, {"q"}},
           {"clear", [](List& l) { l.clear(); }, {}},
       }) {
    const List original{"a", "b"};
    List copy = original;
    EXPECT_TRUE(copy.shares_with(original)) << c.change;
    EXPECT_EQ(copy.data(), original.data()) << c.change;
    c.apply(copy);
    EXPECT_FALSE(copy.shares_with(original)) << c.change;
    EXPECT_EQ(original.list(), (std::vector<std::string>{"a", "b"})) << c.change;
    EXPECT_EQ(copy.list(), c.after) << c.change;
  }
}

// Lists are equal by their values, never by where they are held; a list that is no other's is
// changed in place.
TEST(SharedList, ComparesByValueAndChangesAnUnsharedListInPlace) {
  List made{"a", "b"};
  const List apart{"a", "b"};
  EXPECT_EQ(made, apart);
  EXPECT_FALSE(made.shares_with(apart));
  const std::string* held = made.data();
  made.edit()[0] = "x";
  EXPECT_EQ(made.data(), held);
  EXPECT_FALSE(made == apart);
  made.edit()[0] = "a";
  made.push_back("c");
  EXPECT_EQ(made, (std::vector<std::string>{"a", "b", "c"}));

  List moved = std::move(made);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(moved.size(), 3u);
  List moved_again;
  moved_again = std::move(moved);
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved_again.back(), "c");
}

// An empty list holds nothing, whether made empty, given an empty vector or let go; empty lists
// are equal and share nothing.
TEST(SharedList, EmptyListsHoldNothing) {
  const List none;
  const List given{std::vector<std::string>{}};
  List cleared{"a"};
  cleared.clear();
  for (const List* list : std::initializer_list<const List*>{&none, &given, &cleared}) {
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(list->begin(), list->end());
    EXPECT_EQ(*list, none);
    EXPECT_FALSE(list->shares_with(none));
  }
  List grown;
  grown.reserve(4);
  EXPECT_GE(grown.capacity(), 4u);
  EXPECT_TRUE(grown.empty());
}

}  // namespace
}  // namespace norvex::core
