#include "core/sha256.hpp"

#include <gtest/gtest.h>

namespace norvex::core {
namespace {

TEST(Sha256, DigestsWholeAndPieceByPiece) {
  constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(sha256_hex("abc"), kAbc);
  EXPECT_EQ(digest_to_hex(sha256_digest("abc")), kAbc);
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

  // A copy taken after a shared prefix goes on from there.
  Sha256 prefix;
  prefix.update("a");
  Sha256 copy = prefix;
  copy.update("bc");
  EXPECT_EQ(digest_to_hex(copy.finish()), kAbc);
  prefix.update("b");
  prefix.update("c");
  EXPECT_EQ(digest_to_hex(prefix.finish()), kAbc);
}

TEST(Sha256, DigestHexKeepsLeadingZeroDigits) {
  Sha256Digest digest{};
  digest[0] = 0x0f;
  digest[1] = 0xa0;
  digest[31] = 0xff;
  EXPECT_EQ(digest_to_hex(digest), "0fa0" + std::string(58, '0') + "ff");
  // After a text, which stays as it was.
  std::string key = "source:sha256:";
  append_digest_hex(key, digest);
  EXPECT_EQ(key, "source:sha256:0fa0" + std::string(58, '0') + "ff");
}

}  // namespace
}  // namespace norvex::core
