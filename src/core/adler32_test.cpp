#include "core/adler32.hpp"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace norvex::core {
namespace {

std::uint32_t zlib_adler32(std::uint32_t adler, std::string_view bytes) {
  return static_cast<std::uint32_t>(
      ::adler32(adler, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Bytes of every value, the high ones most, so that the sums wrap the modulus within a stretch.
std::string bytes_of(std::size_t length) {
  std::string bytes(length, '\0');
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245 + 12345;
    c = static_cast<char>((state >> 16) & 1 ? 0xFF : (state >> 8));
  }
  return bytes;
}

TEST(Adler32, AgreesWithZlibAcrossLengthsAndSplits) {
  for (const std::size_t length : {0, 1, 31, 32, 33, 63, 64, 96, 127, 5504, 5551, 5552, 5553, 5568, 100000, 1 << 20}) {
    const std::string bytes = bytes_of(length);
    const std::uint32_t whole = zlib_adler32(kAdler32Start, bytes);
    EXPECT_EQ(adler32_update(kAdler32Start, bytes), whole) << length;
    // Carried on from a checksum taken over a first part, wherever the part ends.
    for (const std::size_t cut : {std::size_t{1}, std::size_t{17}, length / 2, length - length / 3}) {
      if (cut > length) continue;
      const std::string_view view(bytes);
      const std::uint32_t head = adler32_update(kAdler32Start, view.substr(0, cut));
      EXPECT_EQ(adler32_update(head, view.substr(cut)), whole) << length << " cut at " << cut;
    }
  }
  const std::string ones(70000, '\xFF');
  EXPECT_EQ(adler32_update(zlib_adler32(kAdler32Start, "x"), ones), zlib_adler32(zlib_adler32(kAdler32Start, "x"), ones));
}

}  // namespace
}  // namespace norvex::core
