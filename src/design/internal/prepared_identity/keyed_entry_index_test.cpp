#include "design/internal/prepared_identity/keyed_entry_index.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace norvex::design::internal::prepared_identity {
namespace {

TEST(KeyedEntryIndex, FindsEachKeysOwnEntryAndNothingElse) {
  // Keys that are prefixes of one another and differ only at their ends, as net ids do.
  const std::map<std::string, std::string, std::less<>> nets = {
      {"net/sheet-1/N1", "a"}, {"net/sheet-1/N10", "b"}, {"net/sheet-10/N1", "c"}, {"", "d"}, {"net/sheet-1/N", "e"}};
  const KeyedEntryIndex index(nets);
  std::size_t place = 0;
  for (const auto& entry : nets) {
    EXPECT_EQ(index.find(entry.first), &entry) << entry.first;
    // Its place is the one it has in the map's order, and gives the same entry back.
    EXPECT_EQ(index.position(entry.first), place) << entry.first;
    EXPECT_EQ(&index.entry(place++), &entry) << entry.first;
  }
  for (const char* miss : {"net/sheet-1/N2", "net/sheet-1/N100", "net/sheet-1", "N1", "net/sheet-1/N1 "}) {
    EXPECT_EQ(index.find(miss), nullptr) << miss;
    EXPECT_EQ(index.position(miss), std::nullopt) << miss;
  }
}

TEST(KeyedEntryIndex, ReadsAnyMappedValueAndAnEmptyMap) {
  const std::map<std::string, std::set<int>, std::less<>> partitions = {{"N1", {1, 2}}, {"N2", {}}};
  const KeyedEntryIndex index(partitions);
  ASSERT_NE(index.find("N1"), nullptr);
  EXPECT_EQ(index.find("N1")->second, (std::set<int>{1, 2}));
  EXPECT_EQ(index.find("N3"), nullptr);

  const std::map<std::string, std::string, std::less<>> none;
  EXPECT_EQ(KeyedEntryIndex(none).find(""), nullptr);
}


TEST(KeyedEntryIndex, TellsKeysApartAroundTheLengthsItTracks) {
  // Keys on both sides of the longest length told by size alone, and misses of every kind: of a
  // length no key has, of a key's length, and long ones beside or without long keys.
  const std::string tracked_edge(255, 'a');
  const std::string untracked_edge(256, 'b');
  const std::string longer(700, 'c');
  const std::map<std::string, std::string, std::less<>> nets = {
      {"", "e"}, {"N7", "s"}, {tracked_edge, "t"}, {untracked_edge, "u"}, {longer, "l"}};
  const KeyedEntryIndex index(nets);
  for (const auto& entry : nets) EXPECT_EQ(index.find(entry.first), &entry) << entry.first.size();
  for (const std::string& miss : {std::string("N8"), std::string("N"), std::string(255, 'b'), std::string(256, 'a'),
                                  std::string(257, 'b'), std::string(700, 'd'), std::string(1000, 'c')}) {
    EXPECT_EQ(index.find(miss), nullptr) << miss.size();
  }

  const std::map<std::string, std::string, std::less<>> short_keys = {{"N1", "a"}, {std::string(64, 'x'), "b"}};
  const KeyedEntryIndex short_index(short_keys);
  EXPECT_NE(short_index.find(std::string(64, 'x')), nullptr);
  for (const std::string& miss : {std::string(), std::string(63, 'x'), std::string(65, 'x'), std::string(256, 'x'),
                                  std::string(4096, 'x')}) {
    EXPECT_EQ(short_index.find(miss), nullptr) << miss.size();
  }
}

}  // namespace
}  // namespace norvex::design::internal::prepared_identity
