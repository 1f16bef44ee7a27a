/*
 * Builds the index over small ordered maps and expects a look-up to give the address of the map's
 * own entry, or null for a text that is no key.
 */
#include "design/prepared_identity/keyed_entry_index.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <set>
#include <string>

namespace norvex::design::prepared_identity {
namespace {

TEST(KeyedEntryIndex, FindsEachKeysOwnEntryAndNothingElse) {
  // Keys that are prefixes of one another and differ only at their ends, as net ids do.
  const std::map<std::string, std::string, std::less<>> nets = {
      {"net/sheet-1/N1", "a"}, {"net/sheet-1/N10", "b"}, {"net/sheet-10/N1", "c"}, {"", "d"}, {"net/sheet-1/N", "e"}};
  const KeyedEntryIndex index(nets);
  for (const auto& entry : nets) EXPECT_EQ(index.find(entry.first), &entry) << entry.first;
  // "net/sheet-1/N100" runs one character past a key and "net/sheet-1" stops short of several, so
  // sharing a prefix is not enough to be found.
  for (const char* miss : {"net/sheet-1/N2", "net/sheet-1/N100", "net/sheet-1", "N1", "net/sheet-1/N1 "}) {
    EXPECT_EQ(index.find(miss), nullptr) << miss;
  }
}

TEST(KeyedEntryIndex, ReadsAnyMappedValueAndAnEmptyMap) {
  const std::map<std::string, std::set<int>, std::less<>> partitions = {{"N1", {1, 2}}, {"N2", {}}};
  const KeyedEntryIndex index(partitions);
  ASSERT_NE(index.find("N1"), nullptr);
  EXPECT_EQ(index.find("N1")->second, (std::set<int>{1, 2}));
  EXPECT_EQ(index.find("N3"), nullptr);

  const std::map<std::string, std::string, std::less<>> none;
  // The empty text is a key of the first test's map; here it must miss, since nothing was filed.
  EXPECT_EQ(KeyedEntryIndex(none).find(""), nullptr);
}

}  // namespace
}  // namespace norvex::design::prepared_identity
