#include "core/position_slots.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace norvex::core {
namespace {

// Keys are numbers kept in a list; a table holds their positions there. Each family of hashes
// meets the table differently: spread bits, hashes that share their lower half (the tag) and
// differ above it, one hash for every key, and hashes with only a few low bits set.
struct HashFamily {
  const char* name;
  std::uint64_t (*hash)(std::uint64_t key);
};
const HashFamily kFamilies[] = {
    {"spread", [](std::uint64_t k) { return spread_hash(k); }},
    {"one lower half", [](std::uint64_t k) { return (k << 32) | 0x5a5a5u; }},
    {"one hash", [](std::uint64_t) { return std::uint64_t{42}; }},
    {"low bits", [](std::uint64_t k) { return k % 97; }},
};

TEST(PositionSlots, FindsEveryKeyThroughEachGrowth) {
  for (const HashFamily& family : kFamilies) {
    // Fewer keys where every key meets every other, which costs a walk of the whole run.
    const std::uint64_t count = std::string(family.name) == "spread" ? 5000 : 600;
    for (const bool fallible : {false, true}) {
      std::vector<std::uint64_t> keys;
      PositionSlots slots;
      const auto enter = [&](std::uint64_t key) {
        const auto is_key = [&](std::size_t p) { return keys[p] == key; };
        if (!fallible) return slots.insert(family.hash(key), keys.size(), is_key);
        const auto placed = slots.try_insert(family.hash(key), keys.size(), is_key);
        EXPECT_TRUE(placed.has_value()) << family.name;
        return placed.value_or(std::pair<std::size_t, bool>{0, false});
      };
      for (std::uint64_t k = 0; k < count; ++k) {
        // Keys go in in a scattered order, so positions and keys differ.
        const std::uint64_t key = (k * 7919) % count;
        const auto [position, entered] = enter(key);
        ASSERT_TRUE(entered) << family.name << " " << key;
        ASSERT_EQ(position, keys.size()) << family.name;
        keys.push_back(key);
      }
      EXPECT_EQ(slots.size(), count) << family.name;
      for (std::size_t p = 0; p < keys.size(); ++p) {
        const std::uint64_t key = keys[p];
        const auto found = slots.find(family.hash(key), [&](std::size_t q) { return keys[q] == key; });
        ASSERT_EQ(found, std::optional<std::size_t>(p)) << family.name << " " << key;
        const auto [again, entered] = enter(key);
        EXPECT_FALSE(entered) << family.name << " " << key;
        EXPECT_EQ(again, p) << family.name << " " << key;
      }
      const std::uint64_t absent = count + 1;
      EXPECT_FALSE(slots.find(family.hash(absent), [&](std::size_t q) { return keys[q] == absent; }))
          << family.name;
      EXPECT_EQ(slots.size(), count) << family.name;
    }
  }
}

// A table with room reserved keeps every position it held, and grows again past that room.
TEST(PositionSlots, ReserveKeepsWhatItHolds) {
  std::vector<std::uint64_t> keys;
  PositionSlots slots;
  const auto is = [&](std::uint64_t key) { return [&keys, key](std::size_t p) { return keys[p] == key; }; };
  for (std::uint64_t key = 0; key < 20; ++key) {
    slots.insert(spread_hash(key), keys.size(), is(key));
    keys.push_back(key);
  }
  slots.reserve(1000);
  for (std::uint64_t key = 20; key < 3000; ++key) {
    slots.insert(spread_hash(key), keys.size(), is(key));
    keys.push_back(key);
  }
  for (std::uint64_t key = 0; key < 3000; ++key) {
    EXPECT_EQ(slots.find(spread_hash(key), is(key)), std::optional<std::size_t>(key)) << key;
  }
}

}  // namespace
}  // namespace norvex::core
