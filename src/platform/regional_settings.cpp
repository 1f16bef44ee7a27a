/*
 * Serves the fixed en-US table, looks names up in whatever table the caller passes, and derives
 * the local UTC offset from local_date_time.
 */
#include "platform/regional_settings.hpp"

#include "platform/clock.hpp"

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

// A linear scan in which the first of duplicate names wins. The pointer leads into the caller's
// table and is valid only as long as that table.
const RegionalValue* find_regional_value(RegionalSettings settings, std::string_view name) {
  for (const RegionalValue& value : settings) {
    if (value.name == name) return &value;
  }
  return nullptr;
}

std::optional<std::int32_t> local_utc_offset_seconds(std::int64_t unix_seconds) {
  const auto local = local_date_time(unix_seconds);
  // Offsets up to one day either way pass, which also keeps the cast to 32 bits lossless.
  if (!local || local->utc_offset_seconds < -86400 || local->utc_offset_seconds > 86400) return std::nullopt;
  return static_cast<std::int32_t>(local->utc_offset_seconds);
}

}  // namespace norvex::platform
