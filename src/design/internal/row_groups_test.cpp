/*
 * Builds RowGroups over a short list of optional keys and checks the positions found for present
 * and absent keys, under an ordinary hash and under one where all keys collide.
 */
#include "design/internal/row_groups.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/seeded_hash.hpp"

namespace norvex::design::internal {
namespace {

// Keys are told apart by equality alone: a hash that gives every key the same value groups them
// as the real one does.
TEST(RowGroups, GroupEachKeysRowsInRowOrder) {
  // Row 2 has no key, so its position must turn up in no group, while the rows after it keep their
  // own numbers.
  const std::vector<std::optional<std::string_view>> keys = {"a", "b", std::nullopt, "a", "c", "b", "a"};
  const auto key_at = [&](std::size_t row) { return keys[row]; };
  const std::function<std::uint64_t(std::string_view)> hashes[] = {
      core::StringHash{}, [](std::string_view) -> std::uint64_t { return 7; }};
  for (const auto& hash : hashes) {
    RowGroups<std::string_view> groups;
    groups.build(keys.size(), key_at, hash, std::equal_to<>{});
    const struct {
      std::string_view key;
      std::vector<std::size_t> rows;
    } expected[] = {{"a", {0, 3, 6}}, {"b", {1, 5}}, {"c", {4}}, {"z", {}}, {"", {}}};
    // "z" is the key of no row, so the look-up must end with an empty span.
    for (const auto& e : expected) {
      const auto found = groups.find(e.key, hash, std::equal_to<>{});
      EXPECT_EQ(std::vector<std::size_t>(found.begin(), found.end()), e.rows) << e.key;
    }
  }
  // With no rows, build returns before it fills anything, so find has to cope with an untouched
  // table.
  RowGroups<std::string_view> none;
  none.build(0, key_at, core::StringHash{}, std::equal_to<>{});
  EXPECT_TRUE(none.find("a", core::StringHash{}, std::equal_to<>{}).empty());
}

}  // namespace
}  // namespace norvex::design::internal
