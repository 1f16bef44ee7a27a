#include "multiboard/mbsdoc/object_id_path.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "multiboard/mbsdoc/object_id.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

std::vector<std::int32_t> ids_of(std::size_t count) {
  std::vector<std::int32_t> ids(count);
  std::iota(ids.begin(), ids.end(), -2);  // a negative id and a zero among them
  return ids;
}

std::string key_text_of(const std::vector<std::int32_t>& ids) {
  std::string text = "sys";
  for (std::int32_t n : ids) text += "\\" + std::to_string(n);
  return text;
}

void expect_holds(const ObjectIdPath& path, const std::vector<std::int32_t>& ids, const std::string& what) {
  ASSERT_EQ(path.size(), ids.size()) << what;
  EXPECT_EQ(path.empty(), ids.empty()) << what;
  EXPECT_EQ(std::vector<std::int32_t>(path.begin(), path.end()), ids) << what;
  EXPECT_EQ(path.to_vector(), ids) << what;
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(path[i], ids[i]) << what << " at " << i;
  if (!ids.empty()) EXPECT_EQ(path.back(), ids.back()) << what;
  EXPECT_EQ(format_object_id(ObjectId{"sys", path}), key_text_of(ids)) << what;
}

// Every way a path is made, around the inline count; equal ids are equal paths with one hash and
// one key text, whether they sit inline or on the heap.
TEST(ObjectIdPath, HoldsItsIdsInlineOrSpilledHoweverMade) {
  constexpr std::size_t kInline = ObjectIdPath::kInlineCount;
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, kInline - 1, kInline, kInline + 1, 4 * kInline + 3}) {
    const std::vector<std::int32_t> ids = ids_of(count);
    ObjectIdPath pushed;
    for (std::int32_t n : ids) pushed.push_back(n);
    ObjectIdPath reserved;  // on the heap even when short
    reserved.reserve(3 * kInline);
    for (std::int32_t n : ids) reserved.push_back(n);
    const ObjectIdPath ranged(ids.begin(), ids.end());
    const ObjectIdPath spanned{std::span<const std::int32_t>(ids)};
    const std::string size = "size " + std::to_string(count);
    EXPECT_EQ(pushed.is_inline(), count <= kInline) << size;
    EXPECT_FALSE(reserved.is_inline()) << size;

    for (const auto& [path, how] : {std::pair<const ObjectIdPath*, const char*>{&pushed, "pushed"},
                                    {&reserved, "reserved"}, {&ranged, "from a range"}, {&spanned, "from a span"}}) {
      const std::string what = size + ", " + how;
      expect_holds(*path, ids, what);
      EXPECT_EQ(*path, pushed) << what;
      EXPECT_EQ(*path <=> pushed, std::strong_ordering::equal) << what;
      EXPECT_EQ(ObjectIdHash()(ObjectId{"sys", *path}), ObjectIdHash()(ObjectId{"sys", pushed})) << what;

      const ObjectIdPath copied(*path);
      expect_holds(copied, ids, what + ", copied");
      EXPECT_EQ(copied.is_inline(), count <= kInline) << what;  // a copy takes what it needs
      ObjectIdPath source(*path);
      const ObjectIdPath moved(std::move(source));
      expect_holds(moved, ids, what + ", moved");
      EXPECT_TRUE(source.empty()) << what;
      source.push_back(7);  // a moved-from path is usable
      expect_holds(source, {7}, what + ", reused after the move");
    }
  }
}

// Assignments between every pair of storages: the target keeps nothing of its own ids, the
// source is untouched by a copy, and no block is freed twice or lost (the sanitizer build).
TEST(ObjectIdPath, AssignsBetweenInlineAndSpilledBothWays) {
  const std::vector<std::vector<std::int32_t>> contents = {
      {}, ids_of(2), ids_of(ObjectIdPath::kInlineCount), ids_of(ObjectIdPath::kInlineCount + 1), ids_of(40)};
  for (const auto& from : contents) {
    for (const auto& to : contents) {
      const std::string what = std::to_string(to.size()) + " <- " + std::to_string(from.size());
      const ObjectIdPath source(from.begin(), from.end());
      ObjectIdPath copied(to.begin(), to.end());
      copied = source;
      expect_holds(copied, from, what + " copied");
      expect_holds(source, from, what + " copy source");
      ObjectIdPath taken(source);
      ObjectIdPath moved(to.begin(), to.end());
      moved = std::move(taken);
      expect_holds(moved, from, what + " moved");
      moved.push_back(99);
      EXPECT_EQ(moved.back(), 99) << what;
      copied = copied;  // self-assignment keeps the ids
      expect_holds(copied, from, what + " self-assigned");
    }
  }
}

TEST(ObjectIdPath, OrdersAndComparesAsItsIds) {
  const std::vector<std::vector<std::int32_t>> ordered = {
      {}, {-5}, {-5, 0}, {1}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 0}, {1, 2, 3, 4, 5, 7}, {2}};
  for (std::size_t a = 0; a < ordered.size(); ++a) {
    for (std::size_t b = 0; b < ordered.size(); ++b) {
      const ObjectIdPath left(ordered[a].begin(), ordered[a].end());
      const ObjectIdPath right(ordered[b].begin(), ordered[b].end());
      EXPECT_EQ(left == right, a == b) << a << " " << b;
      EXPECT_EQ(left <=> right, a <=> b) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace norvex::multiboard::mbsdoc
