#include "platform/clock.hpp"

#include <ctime>

#include "platform/process.hpp"

namespace norvex::platform {

std::int64_t unix_now() { return static_cast<std::int64_t>(realtime_nanoseconds() / 1000000000u); }

std::optional<LocalDateTime> local_date_time(std::int64_t unix_seconds) {
  const auto seconds = static_cast<std::time_t>(unix_seconds);
  if (static_cast<std::int64_t>(seconds) != unix_seconds) return std::nullopt;
  // localtime_r need not look at TZ again; tzset makes a change of TZ count.
  ::tzset();
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return LocalDateTime{std::int64_t{local.tm_year} + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec, static_cast<std::int64_t>(local.tm_gmtoff)};
}

}  // namespace norvex::platform
