#include "platform/clock.hpp"

#include <ctime>

namespace norvex::platform {

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::optional<LocalDateTime> local_date_time(std::int64_t unix_seconds) {
  const auto seconds = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return LocalDateTime{std::int64_t{local.tm_year} + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec, static_cast<std::int64_t>(local.tm_gmtoff)};
}

}  // namespace norvex::platform
