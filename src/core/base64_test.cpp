#include "core/base64.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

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
