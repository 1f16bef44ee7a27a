#pragma once

// The texts of CurrentDate, CurrentTime and ModifiedDate as the user's regional settings print
// them. Takes the settings (a table of named values), a clock and the local offset; gives the
// compiled short-date and time pictures and the formatted texts, or a failure code for every
// setting that cannot be reproduced exactly (day and month names, fractions of seconds, eras,
// zone marks, other calendars) rather than a text printed differently.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regional_settings.hpp"
#include "schematic/source/source_document/native_import_error.hpp"

namespace norvex::schematic::source_datetime_native {

using source_document::NativeImportError;
using source_document::NativeImportResult;

// Why the settings cannot serve; each code stands for one error (host_datetime_error).
enum class HostDateTimeFailure : std::uint8_t {
  Unreproduced = 0,    // a setting not reproduced, or a size limit
  Malformed = 1,       // a value missing, of another type or malformed
  ReadFailed = 2,      // the settings could not be read
  UnknownToken = 3,    // a compiled token the formatter does not know
  OutOfMemory = 4,     // a reservation failed
};

template <class T>
using HostResult = std::expected<T, HostDateTimeFailure>;

// The error of a code; the appearance refusals name slot 0, the sheet.
NativeImportError host_datetime_error(HostDateTimeFailure failure);

enum class DateTimeTokenKind : std::uint8_t { Field, Literal, Designator, Separator };

// One element of a compiled picture: a Field {letter, count}, a Literal {character}, a
// Designator {full: "tt" rather than "t"} or a Separator {date: "/" rather than ":"}.
struct DateTimeToken {
  DateTimeTokenKind kind = DateTimeTokenKind::Literal;
  char32_t character = 0;
  std::uint8_t count = 0;
  bool flag = false;
  friend bool operator==(const DateTimeToken&, const DateTimeToken&) = default;
};

struct DateTimePattern {
  std::vector<DateTimeToken> tokens;
  // The text between the picture's first two fields, UTF-8.
  std::string separator;
  bool supported = false;
};

struct HostDateTimeProfile {
  HostResult<DateTimePattern> short_date;
  HostResult<DateTimePattern> time;
  HostResult<std::string> am;
  HostResult<std::string> pm;
  std::uint32_t calendar_type = 0;
};
using HostProfileResult = HostResult<HostDateTimeProfile>;

// A UTC instant and the local offset in force at it.
struct HostInstant {
  std::int64_t unix_seconds = 0;
  std::uint32_t nanoseconds = 0;
  std::int32_t offset_seconds = 0;
};

// One string value of the settings, as UTF-8: at most 1024 UTF-16 units, no NUL, valid UTF-16.
HostResult<std::string> read_registry_text(platform::RegionalSettings settings, std::string_view name);
// The profile of a settings key; none means the key does not exist.
HostProfileResult read_locale_datetime_formats(std::optional<platform::RegionalSettings> settings);
// A failure handed in is handed back.
HostResult<DateTimePattern> compile_datetime_pattern(const HostResult<std::string>& picture,
                                                     std::u32string_view field_letters);
// From `start` on, the first character outside quotes that is one of the letters.
std::optional<std::size_t> find_pattern_field(std::u32string_view characters, std::size_t start,
                                              std::u32string_view field_letters);
// The instant through the short-date picture (date true) or the time picture.
HostResult<std::string> format_host_datetime(const HostProfileResult& profile, bool date, const HostInstant& instant);

// Where the texts come from: the settings (none: the key is missing), the wall clock in
// nanoseconds since 1970, and the local offset at an instant. The standard sources are the
// fixed profile, the platform clock and the C library's zone.
struct HostDateTimeSources {
  std::optional<platform::RegionalSettings> settings;
  std::function<std::uint64_t()> clock;
  std::function<std::optional<std::int32_t>(std::int64_t)> local_offset;

  static HostDateTimeSources standard();
};

// The cells of one drawn document: each filled at its first use and kept, error or text, so
// that every special string of the document shows the same instant and the settings are read
// at most once.
class HostDateTimeCells {
 public:
  explicit HostDateTimeCells(HostDateTimeSources sources) : sources_(std::move(sources)) {}

  const HostProfileResult& profile();
  NativeImportResult<std::string_view> current_time_text();
  NativeImportResult<std::string_view> current_date_text();
  // The file time counts 100-nanosecond intervals since 1601-01-01 UTC.
  NativeImportResult<std::string_view> modified_date_text(std::uint64_t windows_file_time);

 private:
  NativeImportResult<std::string_view> current_text(std::optional<NativeImportResult<std::string>>& cell, bool date);
  NativeImportResult<std::string_view> format_cell(std::optional<NativeImportResult<std::string>>& cell, bool date,
                                                   std::int64_t unix_seconds, std::uint32_t nanoseconds);

  HostDateTimeSources sources_;
  std::optional<HostProfileResult> profile_;
  std::optional<NativeImportResult<std::string>> modified_date_;
  std::optional<NativeImportResult<std::string>> current_date_;
  std::optional<NativeImportResult<std::string>> current_time_;
};

}  // namespace norvex::schematic::source_datetime_native
