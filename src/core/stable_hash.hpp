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

}  // namespace norvex::core
