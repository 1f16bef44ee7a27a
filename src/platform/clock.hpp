#pragma once

// The wall clock and the local time zone: the present instant, and an instant as the local
// calendar date and time. The only place the program asks the system what time it is.

#include <cstdint>
#include <optional>

namespace norvex::platform {

struct LocalDateTime {
  std::int64_t year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  std::int64_t utc_offset_seconds = 0;  // local minus UTC
};

// Seconds since 1970-01-01 00:00:00 UTC.
std::int64_t unix_now();
// The instant in the local time zone; nothing when the system cannot express it.
std::optional<LocalDateTime> local_date_time(std::int64_t unix_seconds);

}  // namespace norvex::platform
