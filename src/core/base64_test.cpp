#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace norvex::core {
namespace {

TEST(Base64, EncodesWithPaddingAndTheStandardAlphabet) {
  struct Case {
    std::string_view in;
    const char* out;
  };
  for (const Case& c : std::initializer_list<Case>{{"", ""},
                                                    {"f", "Zg=="},
                                                    {"fo", "Zm8="},
                                                    {"foo", "Zm9v"},
                                                    {std::string_view("\xfb\xff\xbf", 3), "+/+/"}}) {
    EXPECT_EQ(encode_base64(c.in), c.out);
    const auto back = decode_base64_canonical(c.out);
    ASSERT_TRUE(back.has_value()) << c.out;
    EXPECT_EQ(*back, c.in);
  }
}

// Texts of every length up to a few hundred bytes, holding every byte value, read back whole.
TEST(Base64, EveryLengthAndByteReadsBack) {
  std::string bytes;
  for (std::size_t n = 0; n < 300; ++n) {
    SCOPED_TRACE(n);
    const std::string text = encode_base64(bytes);
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4);
    const auto back = decode_base64_canonical(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
    bytes.push_back(static_cast<char>(n * 167 + 13));
  }
}

TEST(Base64, DecoderRefusesEveryNonCanonicalText) {
  for (std::string_view text : {
           "Zg",        // padding missing
           "Zg=",       // padding short
           "Zh==",      // stray bits under "=="
           "Zm9=",      // stray bits under "="
           "Z===",      // three padding characters
           "Zg==Zg==",  // padding inside
           "Zm9v\n",    // a line break
           "Zm 9v",     // white space
           "Zm-v",      // URL-safe alphabet
           "=Zm9",      // padding first
       }) {
    EXPECT_FALSE(decode_base64_canonical(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace norvex::core
