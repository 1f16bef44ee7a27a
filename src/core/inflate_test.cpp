#include "core/inflate.hpp"

#include <zlib.h>

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::core {
namespace {

std::string deflated(const std::string& text) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                      static_cast<uLong>(text.size()), 6),
            Z_OK);
  out.resize(size);
  return out;
}

TEST(InflateZlib, TruncationPolicyDecidesWhatAShortStreamGives) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += std::to_string(i * 7919 % 1000);
  const std::string whole = deflated(text);
  const std::string no_trailer = whole.substr(0, whole.size() - 4);
  const std::string cut = whole.substr(0, whole.size() / 2);
  struct Case {
    std::string data;
    bool complete;  // under KeepPrefix: all of the text rather than a prefix of it
  };
  for (const Case& c : std::initializer_list<Case>{{no_trailer, true}, {whole.substr(0, whole.size() - 2), true},
                                                   {cut, false}, {whole.substr(0, 1), false}, {"", false}}) {
    auto failed = inflate_zlib(c.data, 1 << 20, TruncatedStream::Fail);
    ASSERT_FALSE(failed.has_value()) << c.data.size();
    EXPECT_EQ(failed.error().kind, InflateFailure::Kind::Truncated) << c.data.size();

    auto kept = inflate_zlib(c.data, 1 << 20, TruncatedStream::KeepPrefix);
    ASSERT_TRUE(kept.has_value()) << c.data.size();
    if (c.complete) {
      EXPECT_EQ(*kept, text);
    } else {
      EXPECT_LT(kept->size(), text.size());
      EXPECT_EQ(*kept, text.substr(0, kept->size()));
    }
  }
  for (TruncatedStream policy : {TruncatedStream::Fail, TruncatedStream::KeepPrefix}) {
    auto out = inflate_zlib(whole, text.size(), policy);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, text);
  }
}

TEST(InflateZlib, RefusesBadChecksAndStopsJustPastTheLimit) {
  std::string bad_check = deflated("abc");
  bad_check.back() = static_cast<char>(bad_check.back() ^ 1);
  auto out = inflate_zlib(bad_check, 100, TruncatedStream::KeepPrefix);
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().kind, InflateFailure::Kind::Invalid);
  EXPECT_EQ(out.error().reason, "incorrect data check");

  const std::string zeros = deflated(std::string(500000, '\0'));
  out = inflate_zlib(zeros, 200000, TruncatedStream::Fail);
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().kind, InflateFailure::Kind::TooLarge);
  EXPECT_EQ(out.error().produced, 200001u);
}

// Output far past the first step is decoded into several pieces: every byte comes back in order
// whatever piece it fell in, a cut keeps a prefix, and the limit counts across the pieces.
TEST(InflateZlib, LongOutputIsWholeAcrossItsPieces) {
  std::string text;
  for (int i = 0; text.size() < 1500000; ++i) text += std::to_string(i * 2654435761u % 1000003) + ";";
  const std::string whole = deflated(text);
  struct Case {
    std::string data;
    std::uint64_t limit;
    bool whole_text;  // else a proper prefix of it
  };
  for (const Case& c : std::initializer_list<Case>{{whole, text.size(), true},
                                                   {whole, UINT64_MAX, true},
                                                   {whole.substr(0, whole.size() * 3 / 4), text.size(), false}}) {
    auto out = inflate_zlib(c.data, c.limit, TruncatedStream::KeepPrefix);
    ASSERT_TRUE(out.has_value()) << c.data.size();
    if (c.whole_text) {
      EXPECT_EQ(*out, text);
    } else {
      EXPECT_GT(out->size(), text.size() / 2);
      EXPECT_LT(out->size(), text.size());
      EXPECT_EQ(*out, text.substr(0, out->size()));
    }
  }
  auto over = inflate_zlib(whole, text.size() - 1, TruncatedStream::KeepPrefix);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().kind, InflateFailure::Kind::TooLarge);
  EXPECT_EQ(over.error().produced, text.size());

  auto raw = inflate_raw(whole.substr(2, whole.size() - 6), text.size() - 7, 65536);
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(*raw, text.substr(0, text.size() - 7));
}

// A stream is inflated in one call where its output fits many times its data, and on the loop
// where it does not (long runs of one byte); either way a stream gives its bytes, the bytes after
// its trailer are left alone, and one whose checksum is wrong is refused in the loop's words.
TEST(InflateZlib, StreamsInOneCallOrOnTheLoopGiveTheSame) {
  std::string varied;
  for (int i = 0; varied.size() < 200000; ++i) varied += std::to_string(i * 40503u % 65521) + ",";
  const std::string runs = std::string(300000, 'a') + std::string(300000, 'b');
  for (const std::string* text : std::initializer_list<const std::string*>{&varied, &runs}) {
    const std::string whole = deflated(*text);
    for (const std::string& data : {whole, whole + "trailing"}) {
      auto out = inflate_zlib(data, 1 << 24, TruncatedStream::Fail);
      ASSERT_TRUE(out.has_value()) << text->size();
      EXPECT_TRUE(*out == *text) << text->size();
    }
    std::string damaged = whole;
    damaged.back() = static_cast<char>(damaged.back() ^ 0x55);
    auto refused = inflate_zlib(damaged, 1 << 24, TruncatedStream::KeepPrefix);
    ASSERT_FALSE(refused.has_value()) << text->size();
    EXPECT_EQ(refused.error().kind, InflateFailure::Kind::Invalid);
    EXPECT_EQ(refused.error().reason, "incorrect data check");
  }
}

// The raw body of a zlib stream: without its two header bytes and four trailer bytes.
std::string raw_deflated(const std::string& text) {
  const std::string whole = deflated(text);
  return whole.substr(2, whole.size() - 6);
}

TEST(InflateRaw, StopsAtTheDeclaredSizeAndKeepsAShortStream) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i * 104729 % 9973) + ",";
  const std::string raw = raw_deflated(text);
  struct Case {
    std::string data;
    std::uint64_t declared;
    std::string expected;
  };
  for (const Case& c : std::initializer_list<Case>{
           {raw, text.size(), text},                         // exact
           {raw, 10, text.substr(0, 10)},                    // declared smaller: cut there
           {raw, text.size() + 1000000, text},               // declared larger: what the stream holds
           {raw.substr(0, raw.size() / 2), text.size(), ""},  // cut short: a prefix
           {raw, 0, ""},                                     // nothing declared: nothing decoded
           {"\xff\xff", 0, ""},                              // not even looked at
       }) {
    auto out = inflate_raw(c.data, c.declared, 65536);
    ASSERT_TRUE(out.has_value()) << c.declared;
    if (c.expected.empty() && c.declared != 0) {
      EXPECT_GT(out->size(), 0u);
      EXPECT_LT(out->size(), text.size());
      EXPECT_EQ(*out, text.substr(0, out->size()));
    } else {
      EXPECT_EQ(*out, c.expected) << c.declared;
    }
  }
  // A huge declared size does not reserve it: a few bytes of output stay a few bytes.
  auto small = inflate_raw(raw_deflated("abc"), std::uint64_t{1} << 62, 65536);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(*small, "abc");
  EXPECT_LT(small->capacity(), std::size_t{1} << 20);

  auto bad = inflate_raw("\xff\xff\xff", 100, 65536);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind, InflateFailure::Kind::Invalid);
  EXPECT_FALSE(bad.error().reason.empty());
}

}  // namespace
}  // namespace norvex::core
