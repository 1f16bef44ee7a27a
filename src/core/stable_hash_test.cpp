#include "core/stable_hash.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::core {
namespace {

// Values kept across runs: a change of the hash would change every digest written with it.
TEST(StableHash, GivesTheSameValuesInEveryRun) {
  struct Case {
    std::string_view in;
    std::uint64_t out;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", 0xcbf29ce484222325ULL}, {"a", 0xaf63dc4c8601ec8cULL}, {"foobar", 0x85944171f73967e8ULL}}) {
    EXPECT_EQ(stable_hash(c.in), c.out) << c.in;
  }
}

TEST(StableHash, WordsAndBytesFoldAsTheirUnits) {
  StableHasher by_bytes;
  by_bytes.add_bytes(std::string_view("\x41\x00\x00\x00", 4));
  StableHasher by_word;
  by_word.add_little_endian(0x41, 4);
  EXPECT_EQ(by_bytes.value(), by_word.value());
  StableHasher whole;
  whole.add(0x41);
  EXPECT_NE(whole.value(), by_word.value());
  EXPECT_NE(StableHasher(1).value(), StableHasher().value());
}

// The published SplitMix64 outputs from state zero: a change would change every identity an
// authored record takes from the sequence.
TEST(StableHash, SplitMixSequenceFromStateZero) {
  std::uint64_t state = 0;
  EXPECT_EQ(split_mix_next(state), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(state, kGoldenRatio);
  EXPECT_EQ(split_mix_next(state), 0x6e789e6aa1b965f4ULL);
  EXPECT_EQ(split_mix_next(state), 0x06c45d188009454fULL);
}

}  // namespace
}  // namespace norvex::core
