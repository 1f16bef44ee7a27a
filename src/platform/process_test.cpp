#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <set>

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

// Small draws come from a block refilled in one go: across several refills no draw repeats,
// and a forked child does not replay the bytes its parent is about to use.
TEST(Process, SmallRandomDrawsNeverRepeatAcrossRefillsOrFork) {
  std::set<std::array<std::uint8_t, 16>> seen;
  for (int i = 0; i < 1000; ++i) {
    std::array<std::uint8_t, 16> draw{};
    ASSERT_TRUE(try_fill_random(draw));
    EXPECT_TRUE(seen.insert(draw).second) << "draw " << i << " repeated";
  }
  std::array<std::uint8_t, 7> odd{};
  ASSERT_TRUE(try_fill_random(odd));  // leaves the block at an unaligned position

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::array<std::uint8_t, 16> draw{};
    const bool ok = try_fill_random(draw) && ::write(fds[1], draw.data(), draw.size()) == 16;
    ::_exit(ok ? 0 : 1);
  }
  std::array<std::uint8_t, 16> in_parent{}, in_child{};
  ASSERT_TRUE(try_fill_random(in_parent));
  ASSERT_EQ(::read(fds[0], in_child.data(), in_child.size()), 16);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_NE(in_parent, in_child);
}

}  // namespace
}  // namespace norvex::platform
