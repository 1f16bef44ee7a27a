/*
 * Checks the fixed profile through the same lookup its readers use, and the local offset under
 * time zones set for one block at a time. ScopedTimeZone changes the TZ of the whole process, so
 * each zone is put back before the next block starts.
 */
#include "platform/regional_settings.hpp"

#include <gtest/gtest.h>

#include "platform/scoped_time_zone_test_support.hpp"

namespace norvex::platform {
namespace {

using testing::ScopedTimeZone;

TEST(RegionalSettings, FixedProfileHoldsTheUsDateAndTimeValues) {
  const RegionalSettings settings = en_us_regional_settings();
  struct Case {
    const char* name;
    std::u16string_view text;
  };
  for (const Case& c : {Case{"LocaleName", u"en-US"}, Case{"iCalendarType", u"1"}, Case{"sShortDate", u"M/d/yyyy"},
                        Case{"sTimeFormat", u"h:mm:ss tt"}, Case{"s1159", u"AM"}, Case{"s2359", u"PM"}}) {
    const RegionalValue* value = find_regional_value(settings, c.name);
    // Stops the test here on a missing name, since the next lines read through the pointer.
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(value->type, RegionalValueType::String) << c.name;
    EXPECT_EQ(value->text, c.text) << c.name;
  }
  // Names compare byte for byte.
  EXPECT_EQ(find_regional_value(settings, "sshortdate"), nullptr);
  EXPECT_EQ(find_regional_value(settings, "sLongDate"), nullptr);
}

TEST(RegionalSettings, LocalOffsetFollowsTheZoneAndItsSeason) {
  constexpr std::int64_t kJuly = 1720000000;    // 2024-07-03 09:46:40 UTC
  constexpr std::int64_t kJanuary = 1704067200;  // 2024-01-01 00:00:00 UTC
  {
    ScopedTimeZone zone("Europe/Berlin");
    // Berlin is two hours ahead of UTC in summer and one in winter, so one zone must give two
    // offsets.
    EXPECT_EQ(local_utc_offset_seconds(kJuly), 7200);
    EXPECT_EQ(local_utc_offset_seconds(kJanuary), 3600);
  }
  {
    ScopedTimeZone zone("UTC");
    EXPECT_EQ(local_utc_offset_seconds(kJuly), 0);
  }
  {
    ScopedTimeZone zone("America/New_York");
    EXPECT_EQ(local_utc_offset_seconds(kJuly), -4 * 3600);
    // One day before the epoch is 1969-12-31 00:00 UTC, winter in New York: -18000 seconds.
    EXPECT_EQ(local_utc_offset_seconds(-86400), -5 * 3600);  // before 1970 too
  }
}

}  // namespace
}  // namespace norvex::platform
