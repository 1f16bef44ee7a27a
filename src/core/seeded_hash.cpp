#include "core/seeded_hash.hpp"

#include <cstring>

#include "core/shared_text.hpp"
#include "platform/process.hpp"

namespace norvex::core {
using hash_detail::finish;
using hash_detail::fold_multiply;
using hash_detail::kFold;
using hash_detail::kWordMix;

std::uint64_t draw_process_hash_seed() { return platform::random_u64(); }

std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t seed) {
  // Sixteen bytes per product, in two words each mixed with the state, so that a word cannot
  // zero the product without knowing the seed. The last one to sixteen bytes are read in two
  // words that may overlap (bytes read twice change nothing but are fixed by the length), a
  // text shorter than four as its first, middle and last bytes.
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  const auto load8 = [](const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, 8);
    return word;
  };
  const auto load4 = [](const char* at) {
    std::uint32_t word = 0;
    std::memcpy(&word, at, 4);
    return std::uint64_t{word};
  };
  std::uint64_t state = seed;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  if (size > 16) {
    std::size_t left = size;
    while (left > 16) {
      state = fold_multiply(load8(data) ^ state ^ kWordMix, load8(data + 8) ^ state ^ kFold);
      data += 16;
      left -= 16;
    }
    first = load8(bytes.data() + size - 16);
    second = load8(bytes.data() + size - 8);
  } else if (size >= 8) {
    first = load8(data);
    second = load8(data + size - 8);
  } else if (size >= 4) {
    first = load4(data);
    second = load4(data + size - 4);
  } else if (size > 0) {
    const auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
    first = (byte(data[0]) << 16) | (byte(data[size / 2]) << 8) | byte(data[size - 1]);
  }
  state = fold_multiply(first ^ state ^ kWordMix, second ^ state ^ kFold);
  return finish(state, size);
}

std::size_t StringHash::operator()(const SharedText& text) const { return hash_bytes(text.view()); }

}  // namespace norvex::core
