#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/stable_hash.hpp"

namespace norvex::core {

// The hashing of the compile's hash tables. The seed is taken once per process from the
// operating system's random source, so that no file can be written to make the tables of this
// program degrade into long chains; tables are only looked up, never walked for output, so the
// seed changes no result. The seed is read at every hash, so it is inline.
std::uint64_t draw_process_hash_seed();
[[gnu::always_inline]] inline std::uint64_t process_hash_seed() {
  static const std::uint64_t seed = draw_process_hash_seed();
  return seed;
}

std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed);

namespace hash_detail {

inline constexpr std::uint64_t kWordMix = kGoldenRatio;
inline constexpr std::uint64_t kFold = 0xd6e8feb86659fd93ULL;  // odd, so that no state is lost to a zero product

// The high and low halves of a 128-bit product folded together.
inline std::uint64_t fold_multiply(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t finish(std::uint64_t state, std::uint64_t length) {
  state = fold_multiply(state ^ length, kFold);
  return state ^ (state >> 29);
}

}  // namespace hash_detail

// hash_words taken one word at a time, for keys that are produced rather than stored. Inline:
// a word costs one product, less than a call.
class WordHasher {
 public:
  explicit WordHasher(std::uint64_t seed = process_hash_seed()) : state_(seed) {}
  void add(std::uint64_t word) {
    state_ = hash_detail::fold_multiply(state_ ^ word ^ hash_detail::kWordMix, hash_detail::kFold);
    ++count_;
  }
  std::uint64_t finish() const { return hash_detail::finish(state_, count_); }

 private:
  std::uint64_t state_;
  std::uint64_t count_ = 0;
};

inline std::uint64_t hash_words(std::span<const std::uint64_t> words, std::uint64_t seed) {
  WordHasher hasher(seed);
  for (const std::uint64_t word : words) hasher.add(word);
  return hasher.finish();
}

inline std::uint64_t hash_bytes(std::string_view bytes) { return hash_bytes(bytes, process_hash_seed()); }
inline std::uint64_t hash_words(std::span<const std::uint64_t> words) { return hash_words(words, process_hash_seed()); }

class SharedText;

// The hasher of text keys, for unordered containers; it also finds a std::string by a view or
// by a shared text.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return hash_bytes(text); }
  std::size_t operator()(const std::string& text) const { return hash_bytes(text); }
  std::size_t operator()(const char* text) const { return hash_bytes(text); }
  std::size_t operator()(const SharedText& text) const;
};

// The hasher of a key made of texts, the members `Texts` of the key in order, for unordered
// containers of keys compared member by member.
template <auto... Texts>
struct TextMembersHash {
  template <class Key>
  std::size_t operator()(const Key& key) const {
    WordHasher hasher;
    (hasher.add(hash_bytes(key.*Texts)), ...);
    return hasher.finish();
  }
};

using TextViewPair = std::pair<std::string_view, std::string_view>;
using TextViewPairHash = TextMembersHash<&TextViewPair::first, &TextViewPair::second>;

// The hasher and the equality of a list of texts held elsewhere and keyed by its address, the
// texts compared byte for byte in order.
struct TextListHash {
  std::size_t operator()(const std::vector<std::string>* texts) const {
    WordHasher hasher;
    hasher.add(texts->size());
    for (const std::string& text : *texts) hasher.add(hash_bytes(text));
    return hasher.finish();
  }
};
struct TextListEqual {
  bool operator()(const std::vector<std::string>* a, const std::vector<std::string>* b) const { return *a == *b; }
};

// The hasher of number keys and of pairs of them, for unordered containers.
struct WordHash {
  std::size_t operator()(std::uint64_t word) const { return hash_words(std::span<const std::uint64_t>(&word, 1)); }
  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& words) const {
    const std::uint64_t both[2] = {words.first, words.second};
    return hash_words(both);
  }
};

}  // namespace norvex::core
