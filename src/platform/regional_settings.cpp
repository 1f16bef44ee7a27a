#include "platform/regional_settings.hpp"

#include <ctime>

namespace norvex::platform {

namespace {

constexpr RegionalValue kEnUs[] = {
    {"LocaleName", RegionalValueType::String, u"en-US"},
    {"iCalendarType", RegionalValueType::String, u"1"},
    {"sShortDate", RegionalValueType::String, u"M/d/yyyy"},
    {"sTimeFormat", RegionalValueType::String, u"h:mm:ss tt"},
    {"s1159", RegionalValueType::String, u"AM"},
    {"s2359", RegionalValueType::String, u"PM"},
};

}  // namespace

RegionalSettings en_us_regional_settings() { return kEnUs; }

const RegionalValue* find_regional_value(RegionalSettings settings, std::string_view name) {
  for (const RegionalValue& value : settings) {
    if (value.name == name) return &value;
  }
  return nullptr;
}

std::optional<std::int32_t> local_utc_offset_seconds(std::int64_t unix_seconds) {
  const auto seconds = static_cast<std::time_t>(unix_seconds);
  if (static_cast<std::int64_t>(seconds) != unix_seconds) return std::nullopt;
  // localtime_r need not look at TZ again; tzset makes a change of TZ count.
  ::tzset();
  std::tm local{};
  if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  if (local.tm_gmtoff < -86400 || local.tm_gmtoff > 86400) return std::nullopt;
  return static_cast<std::int32_t>(local.tm_gmtoff);
}

}  // namespace norvex::platform
