#pragma once

#include <cstdint>
#include <string_view>

namespace norvex::core {

// A hash whose values are the same in every run and on every machine (64-bit FNV-1a), for
// keys whose hash is kept or compared across runs, or whose tables must not depend on the
// process's seed. The tables of the compile use the seeded hash instead. Each unit added is
// folded in whole: a byte, a character or any word the caller chooses, so that a caller that
// walks a key in its own units (lower-cased characters, code units) needs no copy of it.
class StableHasher {
 public:
  static constexpr std::uint64_t kOffset = 14695981039346656037ULL;
  static constexpr std::uint64_t kPrime = 1099511628211ULL;

  constexpr StableHasher() = default;
  // A hash begun from another state, so that keys of two kinds hash apart.
  explicit constexpr StableHasher(std::uint64_t start) : state_(start) {}

  constexpr void add(std::uint64_t unit) { state_ = (state_ ^ unit) * kPrime; }
  constexpr void add_bytes(std::string_view bytes) {
    for (const char c : bytes) add(static_cast<unsigned char>(c));
  }
  // The low `count` bytes of `value`, lowest first.
  constexpr void add_little_endian(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) add((value >> (8 * i)) & 0xFF);
  }
  constexpr std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = kOffset;
};

constexpr std::uint64_t stable_hash(std::string_view bytes) {
  StableHasher hasher;
  hasher.add_bytes(bytes);
  return hasher.value();
}

// 2^64 divided by the golden ratio, made odd. Multiplied by it, a word's bits reach every bit of
// the product above them, so a table or a filter that takes its number from the product's high
// bits sees keys that differ in any bit apart: golden_ratio_product. Worked out when compiling for
// a word written in the code.
inline constexpr std::uint64_t kGoldenRatio = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t golden_ratio_product(std::uint64_t word) { return word * kGoldenRatio; }

// The SplitMix64 sequence over a state its caller owns: each step adds kGoldenRatio to the state
// and gives the state's bits mixed. The same state gives the same sequence on every run.
constexpr std::uint64_t split_mix_next(std::uint64_t& state) {
  state += kGoldenRatio;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace norvex::core
