#include "design/internal/id_index.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvex::design::internal {
namespace {

// What a scan of the list from its start finds, for every id of the list and for ids it lacks,
// on lists small and large enough to make the index grow many times.
TEST(FirstIdIndex, AnswersAsAScanFromTheStartWould) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{5000}}) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back("net:" + std::to_string(i % 997) + (i % 3 == 0 ? "" : ":x"));
    const FirstIdIndex index(ids, [](const std::string& id) -> const std::string& { return id; });
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      std::size_t first = 0;
      while (ids[first] != ids[i]) ++first;
      distinct += first == i ? 1 : 0;
      EXPECT_EQ(index.find(ids[i]), first) << ids[i];
    }
    EXPECT_EQ(index.size(), distinct);
    EXPECT_EQ(index.find("net:998"), std::nullopt);
    EXPECT_FALSE(index.contains(""));
  }
}

// Ids entered one at a time keep the first position each was given; the empty id is an id.
TEST(FirstIdIndex, AnIdEnteredAgainKeepsItsFirstPosition) {
  // The index holds views, so the texts it is given outlive it.
  std::vector<std::string> more(100);
  for (std::size_t i = 0; i < more.size(); ++i) more[i] = "b" + std::string(i, 'b');
  FirstIdIndex index;
  EXPECT_EQ(index.find("a"), std::nullopt);
  index.insert("a", 4);
  index.insert("", 9);
  index.insert("a", 1);
  for (std::size_t i = 0; i < more.size(); ++i) index.insert(more[i], 10 + i);
  EXPECT_EQ(index.find(more[57]), 67u);
  EXPECT_EQ(index.find("a"), 4u);
  EXPECT_EQ(index.find(""), 9u);
  EXPECT_TRUE(index.contains("a"));
  EXPECT_EQ(index.size(), 2u + 100u);
}

}  // namespace
}  // namespace norvex::design::internal
