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
  };
  // Past the size sorted in place: forty names given backwards, one of them twice.
  Case many{"many", {}, {}};
  for (int k = 39; k >= 0; --k) many.given.emplace_back("n" + std::to_string(100 + k), k);
  many.given.emplace_back("n120", -1);
  for (int k = 0; k < 40; ++k) many.held.emplace_back("n" + std::to_string(100 + k), k == 20 ? -1 : k);
  cases.push_back(many);
  for (const Case& c : cases) {
    const Map map = Map::from_entries(c.given);
    EXPECT_EQ(map.entries(), c.held) << c.what;
    for (const auto& [name, value] : c.held) {
      ASSERT_NE(map.find(name), nullptr) << c.what;
      EXPECT_EQ(*map.find(name), value) << c.what;
    }
    EXPECT_EQ(map.find("zz"), nullptr) << c.what;
  }
}

}  // namespace
}  // namespace norvex::core
