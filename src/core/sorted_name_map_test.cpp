/*
 * Exercises the map through two routes: built at once from a list of entries, and edited one entry
 * at a time. The bulk cases share one loop, which compares the whole entry list and then looks up
 * held and absent names. The edited map is compared with one built in bulk, so the second test
 * leans on what the first establishes.
 */
#include "core/sorted_name_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace norvex::core {
namespace {

using Map = SortedNameMap<int>;
using Entries = std::vector<Map::Entry>;

TEST(SortedNameMap, HoldsEachNameOnceInByteOrderWithTheValueGivenLast) {
  struct Case {
    const char* what;
    Entries given;
    Entries held;
  };
  std::vector<Case> cases = {
      {"none", {}, {}},
      {"one", {{"k", 1}}, {{"k", 1}}},
      {"already in order", {{"a", 1}, {"b", 2}, {"c", 3}}, {{"a", 1}, {"b", 2}, {"c", 3}}},
      {"reversed", {{"c", 3}, {"b", 2}, {"a", 1}}, {{"a", 1}, {"b", 2}, {"c", 3}}},
      {"byte order, not case order", {{"b", 1}, {"B", 2}, {"a", 3}}, {{"B", 2}, {"a", 3}, {"b", 1}}},
      {"a name twice in a row", {{"a", 1}, {"a", 2}, {"b", 3}}, {{"a", 2}, {"b", 3}}},
      {"a name twice, apart", {{"b", 1}, {"a", 2}, {"b", 3}}, {{"a", 2}, {"b", 3}}},
      {"in order up to a repeat at the end", {{"a", 1}, {"b", 2}, {"b", 4}}, {{"a", 1}, {"b", 4}}},
      {"prefixes of others and bytes above 0x7f",
       {{"sys\\2", 1}, {"\xc3\xa9", 2}, {"sys\\10", 3}, {"sys", 4}, {"sys\\2", 5}},
       {{"sys", 4}, {"sys\\10", 3}, {"sys\\2", 5}, {"\xc3\xa9", 2}}},
  };
  // Past the size sorted in place: forty names given backwards, one of them twice.
  Case many{"many", {}, {}};
  // Every name has four characters, n139 down to n100, so byte order agrees with number order.
  for (int k = 39; k >= 0; --k) many.given.emplace_back("n" + std::to_string(100 + k), k);
  // This entry comes after the n120 given with 20, so its -1 is the value expected at k == 20.
  many.given.emplace_back("n120", -1);
  for (int k = 0; k < 40; ++k) many.held.emplace_back("n" + std::to_string(100 + k), k == 20 ? -1 : k);
  cases.push_back(many);
  for (const Case& c : cases) {
    const Map map = Map::from_entries(c.given);
    EXPECT_EQ(map.entries(), c.held) << c.what;
    for (const auto& [name, value] : c.held) {
      // Stops the test on a null result, which the next line would dereference.
      ASSERT_NE(map.find(name), nullptr) << c.what;
      EXPECT_EQ(*map.find(name), value) << c.what;
    }
    // Near misses: "sy" and "sys\\1" are prefixes of names held in the last literal case, "\xc3"
    // is the first byte of another, and "\xff" sorts past them all.
    for (const char* absent : {"", "sy", "sys\\1", "sys\\3", "zz", "\xc3", "\xff"}) {
      EXPECT_FALSE(map.contains(absent)) << c.what << " " << absent;
    }
  }
}

// A hand-built record: entries set and dropped one at a time stay in order and equal the map
// built from the same entries at once.
TEST(SortedNameMap, SetAndDropInPlaceKeepOrder) {
  Map map;
  map["m"] = 1;
  map["a"] = 2;
  map["z"] = 3;
  map["m"] += 10;
  EXPECT_EQ(map, Map::from_entries({{"a", 2}, {"m", 11}, {"z", 3}}));
  EXPECT_EQ(map.erase("m"), 1u);
  // Erasing a missing name removes nothing. "b" would stand between "a" and "z", so a search
  // landing on its neighbour must not drop that one.
  EXPECT_EQ(map.erase("m"), 0u);
  EXPECT_EQ(map.erase("b"), 0u);
  EXPECT_EQ(map, Map::from_entries({{"z", 3}, {"a", 2}}));
}

}  // namespace
}  // namespace norvex::core
