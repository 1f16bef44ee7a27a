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

}  // namespace
}  // namespace norvex::core
