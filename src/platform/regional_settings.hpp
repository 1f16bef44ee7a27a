#pragma once

// The user's regional date and time settings as this system reads them. POSIX keeps no per-user
// settings store of that shape, so the settings are one fixed profile, en-US; a reader takes a
// table of named values, so that tests can hand it any table. Also the local offset from UTC
// at an instant, from the C library's time zone (the TZ variable).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace norvex::platform {

// How a value is stored: a plain string, or any other type.
enum class RegionalValueType : std::uint8_t { String = 0, Other = 1 };

struct RegionalValue {
  std::string_view name;
  RegionalValueType type = RegionalValueType::String;
  // The value's UTF-16 code units, as the settings store keeps them.
  std::u16string_view text;
};

// The values of the date and time settings key.
using RegionalSettings = std::span<const RegionalValue>;

// The fixed profile: LocaleName "en-US", iCalendarType "1", sShortDate "M/d/yyyy", sTimeFormat
// "h:mm:ss tt", s1159 "AM", s2359 "PM". Lives as long as the program.
RegionalSettings en_us_regional_settings();

// The value of that name, the name compared byte for byte; none when the table has no such value.
const RegionalValue* find_regional_value(RegionalSettings settings, std::string_view name);

// The local time zone's offset from UTC, in seconds, in force at the instant (seconds since 1970
// in UTC), under the rules of that instant's year; none when the C library cannot convert it.
// The zone is read anew from TZ on every call.
std::optional<std::int32_t> local_utc_offset_seconds(std::int64_t unix_seconds);

}  // namespace norvex::platform
