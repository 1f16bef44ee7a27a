/*
 * Checks containers keyed by contact points by giving the same entries to them and to a standard
 * library container, then comparing contents, order and lookups. The row table is held against a
 * multimap, the key index and the point map against a map, and the marking of repeats against a
 * set. The longer runs draw their points from a recurrence with a fixed seed, so a failure comes
 * back on the next run.
 */
#include "schematic/contacts/source_contacts/point_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace norvex::schematic::source_contacts {
namespace {

// The tag is the row's position in the given list, so rows at one point can be told apart and
// their order checked.
struct TaggedRow {
  ContactPoint point;
  int tag = 0;
};

TEST(SortedPointRows, FindsEveryPointAsAnOrderedMultimapWould) {
  // Coincident points given apart, points of equal x, negative coordinates, and the table's
  // first and last points.
  const std::vector<TaggedRow> given{{{5, 9}, 0},  {{5, 1}, 1},   {{-3, 7}, 2}, {{5, 9}, 3}, {{5, 5}, 4},
                                     {{-3, 7}, 5}, {{9, -9}, 6}, {{5, 9}, 7},  {{-3, -7}, 8}};
  // A multimap keeps equal keys in the order they were inserted, so the table must give the rows
  // at (5, 9) as tags 0, 3, 7.
  std::multimap<ContactPoint, int> oracle;
  for (const TaggedRow& r : given) oracle.emplace(r.point, r.tag);
  SortedPointRows<TaggedRow> table;
  table.assign(given);
  std::vector<int> walked;
  for (const TaggedRow& r : table.rows()) walked.push_back(r.tag);
  std::vector<int> expected_walk;
  for (const auto& [p, tag] : oracle) expected_walk.push_back(tag);
  EXPECT_EQ(walked, expected_walk);

  // The first five points are in the table and the last five are not; for those the expected list
  // is empty and find must return null.
  for (const ContactPoint q : {ContactPoint{-3, -7}, ContactPoint{9, -9}, ContactPoint{5, 9}, ContactPoint{-3, 7},
                               ContactPoint{5, 5}, ContactPoint{-4, 0}, ContactPoint{9, -8}, ContactPoint{10, 0},
                               ContactPoint{5, 6}, ContactPoint{-3, 8}}) {
    SCOPED_TRACE(std::to_string(q.x) + "," + std::to_string(q.y));
    std::vector<int> found, expected;
    for (const TaggedRow& r : table.at(q)) found.push_back(r.tag);
    for (auto [it, end] = oracle.equal_range(q); it != end; ++it) expected.push_back(it->second);
    EXPECT_EQ(found, expected);
    const TaggedRow* first = table.find(q);
    EXPECT_EQ(first != nullptr, !expected.empty());
    if (first != nullptr) {
      // find must land on the earliest given row, tag 0 for (5, 9), and place must turn its
      // pointer into that row's index in rows().
      EXPECT_EQ(first->tag, expected.front());
      EXPECT_EQ(table.rows()[table.place(first)].tag, expected.front());
    }
    EXPECT_EQ(table.contains(q), !expected.empty());
  }
  SortedPointRows<TaggedRow> empty;
  EXPECT_TRUE(empty.at({0, 0}).empty());
  EXPECT_EQ(empty.find({0, 0}), nullptr);
}

TEST(FlatKeyIndex, NumbersKeysInTheOrderFirstAddedThroughManyGrowths) {
  FlatKeyIndex<ContactPoint, ContactPointHash> index;
  std::map<ContactPoint, std::uint32_t> oracle;
  std::vector<ContactPoint> order;
  // A scattered walk that returns to earlier points, with runs along one x and one y.
  std::uint64_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto r = static_cast<std::int64_t>(state >> 33);
    // r is never negative, being the top 31 bits of the state. With r = 1234 a step gives (7, 234)
    // when i is a multiple of 3 and (-116, 400000) otherwise. At most 12499 points are distinct,
    // so 20000 steps must repeat some.
    const ContactPoint p = i % 3 == 0 ? ContactPoint{7, r % 500} : ContactPoint{r % 300 - 150, (r / 300) % 40 * 100000};
    const auto added = index.add(p);
    ASSERT_TRUE(added.has_value());
    // try_emplace leaves a known point's number alone, so a returning point must report its first
    // number and false; a new point takes the count of points so far.
    auto [it, fresh] = oracle.try_emplace(p, static_cast<std::uint32_t>(order.size()));
    if (fresh) order.push_back(p);
    EXPECT_EQ(added->first, it->second);
    EXPECT_EQ(added->second, fresh);
  }
  EXPECT_EQ(index.keys(), order);
  EXPECT_EQ(index.size(), oracle.size());
  for (const auto& [p, id] : oracle) EXPECT_EQ(index.find(p), id);
  EXPECT_EQ(index.find({1000000, 1000000}), index.kAbsent);
  const FlatKeyIndex<ContactPoint, ContactPointHash> empty;
  EXPECT_EQ(empty.find({0, 0}), index.kAbsent);
}

TEST(SortedPointMap, AnswersAsAnOrderedMapThroughEveryWayOfFilling) {
  const auto same_entry = [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; };
  // Points that come back, points of equal x and negative points; each way of adding an entry
  // is done to both maps in the same order.
  std::map<ContactPoint, int> oracle;
  SortedPointMap<int> map;
  std::uint64_t state = 99;
  for (int i = 0; i < 600; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto r = static_cast<std::int64_t>(state >> 33);
    // There are at most 77 points, x from -3 to 3 and y from -5 to 5, so 600 steps must return to
    // some; r = 25 gives (1, -2).
    const ContactPoint p{r % 7 - 3, (r / 7) % 11 - 5};
    switch (i % 3) {
      case 0: {
        const auto [it, fresh] = map.try_emplace(p, i);
        const auto [expected, expected_fresh] = oracle.try_emplace(p, i);
        EXPECT_EQ(fresh, expected_fresh);
        EXPECT_EQ(it->second, expected->second);
        break;
      }
      case 1:
        map[p] += i;
        oracle[p] += i;
        break;
      default: {
        // A hint that is right, and one that is not.
        const auto hint = i % 2 == 0 ? map.lower_bound(p) : map.begin();
        EXPECT_EQ(map.emplace_hint(hint, p, i)->second, oracle.emplace_hint(oracle.lower_bound(p), p, i)->second);
      }
    }
  }
  ASSERT_EQ(map.size(), oracle.size());
  EXPECT_TRUE(std::equal(map.begin(), map.end(), oracle.begin(), oracle.end(), same_entry));
  for (const auto& [p, v] : oracle) EXPECT_EQ(map.at(p), v);
  EXPECT_EQ(map.find({50, 50}), map.end());
  EXPECT_THROW(map.at({50, 50}), std::out_of_range);

  // Built from entries out of order, the first of equal points kept, as the ordered map keeps it.
  const std::vector<std::pair<ContactPoint, int>> given{{{2, 1}, 0}, {{-1, 4}, 1}, {{2, 1}, 2}, {{2, 0}, 3}};
  // (2, 1) keeps 0 and drops 2, which leaves three entries.
  const SortedPointMap<int> built(given.begin(), given.end());
  const std::map<ContactPoint, int> expected(given.begin(), given.end());
  EXPECT_TRUE(std::equal(built.begin(), built.end(), expected.begin(), expected.end(), same_entry));

  // Merging sorted rows at new points gives the map that inserting them would.
  SortedPointMap<int> merged = built;
  ASSERT_TRUE(merged.merge_sorted({{{-5, 0}, 7}, {{2, -1}, 8}, {{9, 9}, 9}}));
  SortedPointMap<int> inserted = built;
  for (const auto& [p, v] : std::vector<std::pair<ContactPoint, int>>{{{9, 9}, 9}, {{-5, 0}, 7}, {{2, -1}, 8}}) {
    inserted[p] = v;
  }
  EXPECT_EQ(merged, inserted);
  EXPECT_NE(merged, built);
}

TEST(MarkFirstOccurrences, MarksTheFirstOfEachPointInShortAndLongLists) {
  std::vector<std::uint8_t> first;
  std::vector<std::uint32_t> scratch;
  // A point comes back after 15 steps, as 3 and 5 share no factor: length 16 expects fifteen ones
  // and a final zero, length 5 only ones. Both buffers carry over from one length to the next, so
  // each call must give first the new length and contents.
  for (const std::size_t length : {0, 1, 2, 5, 16, 17, 40}) {
    std::vector<ContactPoint> points;
    for (std::size_t i = 0; i < length; ++i) {
      // Repeats near and far apart, and points of equal x.
      points.push_back({static_cast<std::int64_t>(i % 3), static_cast<std::int64_t>((i * 7) % 5)});
    }
    std::set<ContactPoint> met;
    std::vector<std::uint8_t> expected;
    for (const ContactPoint& p : points) expected.push_back(met.insert(p).second ? 1 : 0);
    mark_first_occurrences(points, first, scratch);
    EXPECT_EQ(first, expected) << length;
  }
}

}  // namespace
}  // namespace norvex::schematic::source_contacts
