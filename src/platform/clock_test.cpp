/*
 * Checks the local calendar conversion without assuming a time zone, and that a held wall clock
 * governs both the nanosecond and the second readings.
 */
#include "platform/clock.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/held_wall_clock_test_support.hpp"
#include "platform/process.hpp"

namespace norvex::platform {
namespace {

TEST(LocalDateTime, CalendarFieldsOfAnInstant) {
  // Whatever the zone, the local date of an instant lies within a day of its UTC date.
  const auto local = local_date_time(1709812800);  // 2024-03-07 12:00:00 UTC
  ASSERT_TRUE(local);
  EXPECT_EQ(local->year, 2024);
  EXPECT_EQ(local->month, 3);
  EXPECT_NEAR(local->day, 7, 1);
  // Seconds between the local reading and 12:00 on the 7th, which is the UTC offset: at UTC-5 the
  // clock shows 07:00, giving -18000.
  const std::int64_t local_seconds = ((local->day - 7) * 24 + local->hour - 12) * 3600 + local->minute * 60 + local->second;
  EXPECT_EQ(local_seconds, local->utc_offset_seconds);
  EXPECT_GT(unix_now(), 1709812800);
}

TEST(HeldWallClock, EveryReadingGivesTheHeldInstantUntilReleased) {
  constexpr std::uint64_t kInstant = 1709812800ull * 1000000000ull + 123456789ull;  // 2024-03-07 12:00:00.123456789 UTC
  {
    testing::HeldWallClock held(kInstant);
    EXPECT_EQ(realtime_nanoseconds(), kInstant);
    EXPECT_EQ(realtime_nanoseconds(), kInstant);
    EXPECT_EQ(unix_now(), 1709812800);
  }
  EXPECT_GT(realtime_nanoseconds(), kInstant);
  EXPECT_GT(unix_now(), 1709812800);
}

}  // namespace
}  // namespace norvex::platform
