/*
 * Hashes bytes and 64-bit words from a seed, folding one word at a time into a running state and
 * mixing in the length last. The byte and word forms share the same two steps, `absorb` and
 * `finish`.
 */
#include "design/seeded_hash.hpp"

#include <cstring>

#include "design/shared_text.hpp"
#include "platform/process.hpp"

namespace norvex::design {
namespace {

// Keeps the factor nonzero when a word equals the state, where their XOR alone would be 0 and so
// would the product.
constexpr std::uint64_t kWordMix = 0x9e3779b97f4a7c15ULL;
constexpr std::uint64_t kFold = 0xd6e8feb86659fd93ULL;  // odd, so that no state is lost to a zero product

// The high and low halves of a 128-bit product folded together.
std::uint64_t fold_multiply(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t absorb(std::uint64_t state, std::uint64_t word) { return fold_multiply(state ^ word ^ kWordMix, kFold); }

std::uint64_t finish(std::uint64_t state, std::uint64_t length) {
  state = fold_multiply(state ^ length, kFold);
  return state ^ (state >> 29);
}

}  // namespace

std::uint64_t process_hash_seed() {
  // Drawn once, at the first call, so hashes agree within a process but are not to be stored or
  // compared across runs.
  static const std::uint64_t seed = platform::random_u64();
  return seed;
}

std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t state = seed;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, data, 8);
    state = absorb(state, word);
    data += 8;
    left -= 8;
  }
  // The tail is padded with zero bytes: 11 bytes give one full word and one holding 3. The length
  // passed to `finish` tells real trailing zeros from padding.
  if (left != 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, data, left);
    state = absorb(state, word);
  }
  return finish(state, bytes.size());
}

std::uint64_t hash_words(std::span<const std::uint64_t> words, std::uint64_t seed) {
  WordHasher hasher(seed);
  for (const std::uint64_t word : words) hasher.add(word);
  return hasher.finish();
}

void WordHasher::add(std::uint64_t word) {
  state_ = absorb(state_, word);
  ++count_;
}

std::uint64_t WordHasher::finish() const { return ::norvex::design::finish(state_, count_); }

std::size_t StringHash::operator()(const SharedText& text) const { return hash_bytes(text.view()); }

}  // namespace norvex::design
