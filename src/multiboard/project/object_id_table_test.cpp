/*
 * Checks that ObjectIdTable keeps positions stable while it grows and that ids differing in scope,
 * length or number order stay apart.
 */
#include "multiboard/project/object_id_table.hpp"

#include <gtest/gtest.h>

namespace norvex::multiboard::project {
namespace {

using mbsdoc::ObjectId;

// Enough ids, of three path lengths and two scopes, for the slots to grow several times while
// the earlier positions must stay found.
TEST(ObjectIdTable, PositionsInEntryOrderSurviveGrowth) {
  ObjectIdTable table;
  std::vector<ObjectId> entered;
  for (std::int32_t i = 0; i < 3000; ++i) {
    entered.push_back({i % 2 == 0 ? "sys" : "other", {i}});
    entered.push_back({"sys", {i, -i}});
    entered.push_back({"sys", {i, 7, i}});
  }
  // The three forms differ in path length and i differs between rounds, so all 9000 ids are
  // distinct and the k-th one must get position k.
  for (std::size_t k = 0; k < entered.size(); ++k) EXPECT_EQ(table.intern(entered[k]), std::make_pair(k, true));
  EXPECT_EQ(table.size(), entered.size());
  for (std::size_t k = 0; k < entered.size(); ++k) {
    EXPECT_EQ(table.find(entered[k]), k);
    EXPECT_EQ(table.intern(entered[k]), std::make_pair(k, false));
  }
  EXPECT_EQ(table.size(), entered.size());
}

TEST(ObjectIdTable, AnIdIsItsScopeAndEveryNumberOfItsPath) {
  ObjectIdTable table;
  table.reserve(4);
  table.intern({"sys", {1, 2}});
  // An empty path is an id like the others; it takes position 1, which the lookup below expects.
  table.intern({"sys", {}});
  for (const ObjectId& absent : std::initializer_list<ObjectId>{
           {"sys", {1}}, {"sys", {1, 2, 0}}, {"sys", {2, 1}}, {"SYS", {1, 2}}, {"other", {}}, {"", {1, 2}}}) {
    EXPECT_EQ(table.find(absent), std::nullopt) << mbsdoc::format_object_id(absent);
  }
  EXPECT_EQ(table.find({"sys", {}}), 1u);
  // The lookups that failed above took no position, so the next new id gets 2.
  EXPECT_EQ(table.intern({"SYS", {1, 2}}), std::make_pair(std::size_t{2}, true));
}

}  // namespace
}  // namespace norvex::multiboard::project
