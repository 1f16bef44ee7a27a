#include "multiboard/project/sorted_key_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::multiboard::project {
namespace {

using Map = SortedKeyMap<int>;

std::vector<std::pair<std::string, int>> entries_of(const Map& map) { return {map.begin(), map.end()}; }

// Out of order, with a key given twice and keys that are prefixes of others or start with a byte
// above 0x7f: the entries end in byte order, the later value of the repeated key kept, and every
// key is found while the texts between them are not.
TEST(SortedKeyMap, KeepsByteOrderAndTheLastValueOfAKey) {
  const Map map = Map::from_entries({{"sys\\2", 1}, {"\xc3\xa9", 2}, {"sys\\10", 3}, {"sys", 4}, {"sys\\2", 5}, {"z", 6}});
  EXPECT_EQ(entries_of(map), (std::vector<std::pair<std::string, int>>{
                                 {"sys", 4}, {"sys\\10", 3}, {"sys\\2", 5}, {"z", 6}, {"\xc3\xa9", 2}}));
  for (const auto& [key, value] : entries_of(map)) {
    const auto found = map.find(key);
    ASSERT_NE(found, map.end()) << key;
    EXPECT_EQ(found->second, value) << key;
  }
  for (const char* absent : {"", "sy", "sys\\1", "sys\\3", "y", "\xc3", "\xff"}) EXPECT_FALSE(map.contains(absent)) << absent;
  const Map empty = Map::from_entries({});
  EXPECT_FALSE(empty.contains("a"));
}

// A hand-built record: entries set and dropped one at a time stay in order and equal the map
// built from the same entries at once.
TEST(SortedKeyMap, SetAndDropInPlaceKeepOrder) {
  Map map;
  map["m"] = 1;
  map["a"] = 2;
  map["z"] = 3;
  map["m"] += 10;
  EXPECT_EQ(map, Map::from_entries({{"a", 2}, {"m", 11}, {"z", 3}}));
  EXPECT_EQ(map.erase("m"), 1u);
  EXPECT_EQ(map.erase("m"), 0u);
  EXPECT_EQ(map, Map::from_entries({{"z", 3}, {"a", 2}}));
  EXPECT_EQ(map.size(), 2u);
}

}  // namespace
}  // namespace norvex::multiboard::project
