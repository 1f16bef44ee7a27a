/*
 * Exercises the blob round trip and its failure modes: header and trailer checks, streams cut
 * short, a corrupt block and both budget limits. Streams are either spelled out byte by byte or
 * made with compress_blob and then cut. Failures are recognised by searching the structured error
 * text, so these tests depend on its wording.
 */
#include "sch/storage/blob.hpp"

#include <gtest/gtest.h>

#include "sch/storage/test_bytes.hpp"

#include <initializer_list>
#include <numeric>
#include <zlib.h>

namespace norvex::sch {
namespace {

using testing::Bytes;

TEST(Blob, ChecksHeaderAndTrailer) {
  struct Case {
    Bytes data;
    const char* error;  // nullptr: an empty result
  };
  // A zlib header read as a big-endian number must divide by 31: 0x789C is 30876 = 31 * 996, while
  // 0x7800 is 30720 and leaves 30. Input that ends within or right after the header counts as cut
  // short and gives an empty result, not an error.
  for (const Case& c : std::initializer_list<Case>{
           {{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}, nullptr},
           {{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x02}, "incorrect data check"},
           {{0x79, 0x9C}, "invalid zlib method"},
           {{0x88, 0x9C}, "invalid zlib method"},
           {{0x78, 0x00}, "incorrect header check"},
           {{0x78, 0xBB, 0, 0, 0, 0}, "need dictionary"},
           {{0x78, 0xBB}, nullptr},
           {{0x78}, nullptr},
           {{}, nullptr},
       }) {
    auto out = decompress_blob(c.data, BlobContext{3, 0, "PinFrac", "Data"});
    if (c.error == nullptr) {
      ASSERT_TRUE(out.has_value()) << out.error().structured();
      EXPECT_TRUE(out->empty());
    } else {
      ASSERT_FALSE(out.has_value()) << c.error;
      const std::string text = out.error().structured();
      EXPECT_NE(text.find(c.error), std::string::npos) << text;
      EXPECT_NE(text.find("decompress zlib blob"), std::string::npos) << text;
      EXPECT_NE(text.find("PinFrac"), std::string::npos) << text;
    }
  }
}

Bytes pattern(std::size_t n) {
  Bytes data;
  for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<char>((i * 7919) >> 5));
  return data;
}

TEST(Blob, RoundTripsOverSeveralPasses) {
  // 400000 is just over three times 128 KiB (393216), so an output buffer of that size has to be
  // filled more than once.
  const Bytes data = pattern(400000);
  auto packed = compress_blob(data);
  ASSERT_TRUE(packed.has_value());
  auto out = decompress_blob(*packed, {});
  ASSERT_TRUE(out.has_value()) << out.error().structured();
  EXPECT_EQ(*out, data);
}

TEST(Blob, KeepsEveryByteWhenTrailerIsMissingOrDataCut) {
  const Bytes data = pattern(1000);
  auto packed = compress_blob(data);
  ASSERT_TRUE(packed.has_value());
  // Without its check value the blob still gives all 1000 bytes, not a 128 KiB multiple.
  Bytes no_trailer(packed->begin(), packed->end() - 4);
  // The four bytes dropped are the whole Adler-32 trailer, so the deflate data itself is complete.
  auto whole = decompress_blob(no_trailer, {});
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(*whole, data);
  // Cut inside the deflate data: a prefix of the bytes, no error.
  Bytes cut(packed->begin(), packed->begin() + static_cast<std::ptrdiff_t>(packed->size() / 2));
  auto prefix = decompress_blob(cut, {});
  ASSERT_TRUE(prefix.has_value());
  EXPECT_LT(prefix->size(), data.size());
  EXPECT_TRUE(std::equal(prefix->begin(), prefix->end(), data.begin()));
}

TEST(Blob, ReportsInflaterFailure) {
  // Block type 3 does not exist.
  auto out = decompress_blob(Bytes{0x78, 0x9C, 0x07, 0x00}, {});
  ASSERT_FALSE(out.has_value());
  EXPECT_NE(out.error().structured().find("invalid block type"), std::string::npos);
}

TEST(Blob, StaysWithinBudget) {
  const std::string zeros(300000, '\0');
  auto packed = compress_blob(zeros);
  ASSERT_TRUE(packed.has_value());
  BlobBudget one{.blob_bytes = 200000, .total_bytes = 1000000};
  auto too_big = decompress_blob(*packed, {}, one);
  ASSERT_FALSE(too_big.has_value());
  // The quotes belong to the search text: without them the name of the total limit, which contains
  // this one, would match too.
  EXPECT_NE(too_big.error().structured().find("\"decompressed_blob_bytes\""), std::string::npos);

  // The first blob leaves 200000 of the total, less than the 400000 allowed per blob, so the
  // second one fails on the total.
  BlobBudget shared{.blob_bytes = 400000, .total_bytes = 500000};
  ASSERT_TRUE(decompress_blob(*packed, {}, shared).has_value());
  EXPECT_EQ(shared.total_used, 300000u);
  auto second = decompress_blob(*packed, {}, shared);
  ASSERT_FALSE(second.has_value());
  EXPECT_NE(second.error().structured().find("total_decompressed_blob_bytes"), std::string::npos);
}

}  // namespace
}  // namespace norvex::sch
