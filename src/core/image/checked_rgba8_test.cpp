#include "core/image/checked_rgba8.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

namespace norvex::core {
namespace {

TEST(CheckedRgba8ByteLen, SidesAndTotalAreBounded) {
  struct Case {
    std::uint64_t width;
    std::uint64_t height;
    std::uint64_t bytes;  // 0: refused
    const char* reason;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1, 1, 4, ""},
           {8192, 4096, 134217728, ""},
           {16384, 2048, 134217728, ""},
           {8192, 4097, 0, "Paint IR image resource budget exceeded"},
           {16384, 16384, 0, "Paint IR image resource budget exceeded"},
           {0, 10, 0, "invalid Paint IR image dimensions"},
           {10, 16385, 0, "invalid Paint IR image dimensions"},
           {UINT64_MAX, UINT64_MAX, 0, "invalid Paint IR image dimensions"},
       }) {
    const auto result = checked_rgba8_byte_len(c.width, c.height);
    if (c.bytes != 0) {
      ASSERT_TRUE(result.has_value()) << c.width << "x" << c.height;
      EXPECT_EQ(*result, c.bytes);
    } else {
      ASSERT_FALSE(result.has_value()) << c.width << "x" << c.height;
      EXPECT_EQ(result.error(), c.reason);
    }
  }
}

}  // namespace
}  // namespace norvex::core
