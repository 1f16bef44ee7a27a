#include "core/sha256.hpp"

#include <gtest/gtest.h>

namespace norvex::core {
namespace {

std::string hex(const Sha256Digest& digest) {
  std::string out;
  for (std::uint8_t b : digest) {
    out.push_back("0123456789abcdef"[b >> 4]);
    out.push_back("0123456789abcdef"[b & 0xF]);
  }
  return out;
}

TEST(Sha256, DigestsWholeAndPieceByPiece) {
  constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(sha256_hex("abc"), kAbc);
  EXPECT_EQ(hex(sha256_digest("abc")), kAbc);
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

  // A copy taken after a shared prefix goes on from there.
  Sha256 prefix;
  prefix.update("a");
  Sha256 copy = prefix;
  copy.update("bc");
  EXPECT_EQ(hex(copy.finish()), kAbc);
  prefix.update("b");
  prefix.update("c");
  EXPECT_EQ(hex(prefix.finish()), kAbc);
}

}  // namespace
}  // namespace norvex::core
