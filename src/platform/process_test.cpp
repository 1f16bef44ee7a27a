#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace norvex::platform {
namespace {

TEST(Environment, TellsUnsetFromEmpty) {
  ::unsetenv("NORVEX_TEST_VARIABLE");
  EXPECT_EQ(get_env("NORVEX_TEST_VARIABLE"), std::nullopt);
  ::setenv("NORVEX_TEST_VARIABLE", "", 1);
  EXPECT_EQ(get_env("NORVEX_TEST_VARIABLE"), std::string());
  ::unsetenv("NORVEX_TEST_VARIABLE");
}

TEST(Process, IdentityClocksAndRandomness) {
  EXPECT_EQ(process_id(), static_cast<std::uint32_t>(::getpid()));
  std::uint64_t a = monotonic_nanoseconds();
  std::uint64_t b = monotonic_nanoseconds();
  EXPECT_LE(a, b);
  EXPECT_GT(realtime_nanoseconds(), 1'700'000'000ull * 1'000'000'000ull);  // after 2023
  std::array<std::uint8_t, 64> first{}, second{};
  fill_random(first);
  fill_random(second);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace norvex::platform
