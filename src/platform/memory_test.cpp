#include "platform/memory.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace norvex::platform {
namespace {

// Whether the system still has a mapping at the page of `at`.
bool mapped(const unsigned char* at) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(at) & ~(page - 1));
  unsigned char resident = 0;
  return ::mincore(start, page, &resident) == 0 || errno != ENOMEM;
}

// The room is zeros and writable, belongs to one value at a time, and is given back to the
// system with the last of them.
TEST(SystemPages, HoldsZerosUntilWrittenAndGivesThemBackOnce) {
  auto pages = SystemPages::take(3 << 20);
  ASSERT_TRUE(pages.has_value());
  ASSERT_EQ(pages->size(), std::size_t{3} << 20);
  unsigned char* const at = pages->data();
  EXPECT_TRUE(std::all_of(at, at + pages->size(), [](unsigned char b) { return b == 0; }));
  at[pages->size() - 1] = 7;

  SystemPages moved = std::move(*pages);
  EXPECT_EQ(pages->data(), nullptr);
  EXPECT_EQ(moved.data(), at);
  pages.reset();  // the moved-from value gives back nothing
  EXPECT_TRUE(mapped(at));
  EXPECT_EQ(moved.data()[moved.size() - 1], 7);

  auto other = SystemPages::take(4096);
  ASSERT_TRUE(other.has_value());
  unsigned char* const other_at = other->data();
  moved = std::move(*other);  // the room it held is given back, the other's taken over
  EXPECT_FALSE(mapped(at));
  EXPECT_EQ(moved.data(), other_at);

  // Room of 4 MiB or more lies in whole 2 MiB pages from a 2 MiB boundary, and all of them are
  // given back.
  for (const std::size_t size : {std::size_t{4} << 20, (std::size_t{5} << 20) + 1}) {
    auto large = SystemPages::take(size);
    ASSERT_TRUE(large.has_value());
    ASSERT_EQ(large->size(), size);
    unsigned char* const first = large->data();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % (std::uintptr_t{1} << 21), 0U);
    EXPECT_TRUE(std::all_of(first, first + size, [](unsigned char b) { return b == 0; }));
    first[size - 1] = 1;
    large.reset();
    EXPECT_FALSE(mapped(first));
    EXPECT_FALSE(mapped(first + size - 1));
  }

  auto none = SystemPages::take(0);
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(none->size(), 0U);
}

}  // namespace
}  // namespace norvex::platform
