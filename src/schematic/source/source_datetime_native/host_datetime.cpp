/*
 * Turns regional date and time settings into formatted text. A profile is read first: the pictures
 * are rewritten, compiled into tokens and given a separator text. Formatting then walks the tokens
 * of the chosen picture with a calendar date computed from the instant and its offset. Failures
 * travel as values: a bad locale name or calendar type fails the whole profile, while a bad
 * picture or designator stays in its own slot and is reported when a format needs it. The cells at
 * the end join this to a clock and an offset source and keep their first result, error or text.
 */
#include "schematic/source/source_datetime_native/host_datetime.hpp"

#include <limits>
#include <utility>

#include "core/checked_reserve.hpp"
#include "platform/fallible_alloc.hpp"
#include "core/unicode_text.hpp"
#include "platform/process.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::source_datetime_native {

namespace {

using Failure = HostDateTimeFailure;

constexpr std::size_t kMaxValueUnits = 1024;
// Counted after the backslashes are doubled; a setting of kMaxValueUnits units can at most double
// to this length.
constexpr std::size_t kMaxPictureCharacters = 2048;
constexpr std::size_t kMaxTokens = 8192;
// Checked against an estimate before the output is reserved, since one separator token can stand
// for a long text.
constexpr std::uint64_t kMaxOutputUnits = 4000000;
constexpr std::int64_t kSecondsPerDay = 86400;
// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kWindowsEpochIntervals = 116444736000000000;

std::u32string decode(std::string_view text) {
  std::u32string out;
  core::reserve_bounded(out, text.size());
  // next_code_point moves pos forward, so the loop has no step of its own.
  for (std::size_t pos = 0; pos < text.size();) out.push_back(core::next_code_point(text, pos));
  return out;
}

std::size_t utf16_units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

bool is_one_of(char32_t c, std::u32string_view letters) { return letters.find(c) != std::u32string_view::npos; }

// Days since 1970-01-01 to a proleptic Gregorian date.
struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};
// Counts in years that begin in March, which puts the leap day last, and in eras of 400 years or
// 146097 days. Day 0 becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of
// that year, month index 10, hence 1970-01-01.
CivilDate civil_from_days(std::int64_t z) {
  z += 719468;
  // Division truncates toward zero, so negative days are shifted first to round down: -1 gives era
  // -1, not 0.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month index with March as 0; five months from March on span 153 days.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil year.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Digits are collected from the lowest up and written in reverse. The width is a minimum and cuts
// nothing: 5 with width 2 gives 05, 2024 with width 3 stays 2024. Zero still gives one digit, and
// 24 places hold the 20 digits of the largest value.
void append_padded(std::string& out, std::uint64_t value, unsigned digits) {
  char buffer[24];
  int n = 0;
  do {
    buffer[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int pad = n; pad < static_cast<int>(digits); ++pad) out.push_back('0');
  while (n > 0) out.push_back(buffer[--n]);
}

// The meaning of the flag depends on the kind: for a Separator it tells "/" from ":", for a
// Designator "tt" from "t".
bool has_token(const DateTimePattern& pattern, DateTimeTokenKind kind, bool flag) {
  for (const DateTimeToken& t : pattern.tokens) {
    if (t.kind == kind && t.flag == flag) return true;
  }
  return false;
}
bool has_kind(const DateTimePattern& pattern, DateTimeTokenKind kind) {
  for (const DateTimeToken& t : pattern.tokens) {
    if (t.kind == kind) return true;
  }
  return false;
}

// Leading zeros are accepted, so "01" is 1; signs and blanks are not.
HostResult<std::uint32_t> parse_calendar_type(std::string_view text) {
  if (text.empty()) return std::unexpected(Failure::Malformed);
  std::uint64_t value = 0;
  for (char c : text) {
    if (!core::is_ascii_digit(c)) return std::unexpected(Failure::Malformed);
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Testing after every digit keeps the 64-bit value from overflowing, however long the text is.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::unexpected(Failure::Malformed);
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

NativeImportError host_datetime_error(HostDateTimeFailure failure) {
  switch (failure) {
    case Failure::Unreproduced:
      return NativeImportError::unsupported(0, "unqualified_native_document_special_context");
    case Failure::Malformed:
      return NativeImportError::unsupported(0, "unqualified_native_host_datetime_profile");
    case Failure::ReadFailed:
      return NativeImportError::invalid_options("host date/time registry read failed");
    case Failure::UnknownToken:
      return NativeImportError::invalid_source("host date/time compiled token differs");
    case Failure::OutOfMemory:
      // Leaves the switch for the limit error below it.
      break;
  }
  return NativeImportError::limit("host_datetime_profile_limit");
}

HostResult<std::string> read_registry_text(platform::RegionalSettings settings, std::string_view name) {
  const platform::RegionalValue* value = platform::find_regional_value(settings, name);
  if (value == nullptr || value->type != platform::RegionalValueType::String) return std::unexpected(Failure::Malformed);
  const std::u16string_view units = value->text;
  // The length is tested before the content, so an overlong value is Unreproduced even if it also
  // holds a NUL.
  if (units.size() > kMaxValueUnits) return std::unexpected(Failure::Unreproduced);
  std::string out;
  // A UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair needs four for its two units.
  core::reserve_bounded(out, units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u == 0) return std::unexpected(Failure::Malformed);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
        return std::unexpected(Failure::Malformed);
      }
      // Joins the two halves of a pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // low half is then skipped, or the next turn would refuse it as unpaired.
      core::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::unexpected(Failure::Malformed);
    } else {
      core::append_utf8(out, u);
    }
  }
  return out;
}

// The locale name and the calendar type are required. The four other settings keep their own
// failures inside the profile, so a broken time picture does not stop a date from being formatted.
HostProfileResult read_locale_datetime_formats(std::optional<platform::RegionalSettings> settings) {
  if (!settings) return std::unexpected(Failure::Malformed);
  auto locale = read_registry_text(*settings, "LocaleName");
  if (!locale) return platform::forward_error(locale);
  auto calendar = read_registry_text(*settings, "iCalendarType");
  if (!calendar) return platform::forward_error(calendar);
  if (locale->empty()) return std::unexpected(Failure::Malformed);
  auto calendar_type = parse_calendar_type(*calendar);
  if (!calendar_type) return platform::forward_error(calendar_type);
  // The letter sets matter only to the separator search; the token pass knows the same letters in
  // both pictures.
  HostDateTimeProfile profile{
      .short_date = compile_datetime_pattern(read_registry_text(*settings, "sShortDate"), U"dyM"),
      .time = compile_datetime_pattern(read_registry_text(*settings, "sTimeFormat"), U"Hhms"),
      .am = read_registry_text(*settings, "s1159"),
      .pm = read_registry_text(*settings, "s2359"),
      .calendar_type = *calendar_type,
  };
  return profile;
}

// Returns an index into the characters. The start must lie outside quotes, because the search
// assumes so. Double quotes are ordinary characters here, unlike in the token pass of
// compile_datetime_pattern.
std::optional<std::size_t> find_pattern_field(std::u32string_view characters, std::size_t start,
                                              std::u32string_view field_letters) {
  bool inside = false;
  for (std::size_t i = start; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    // An escaped quote must not toggle the quoted state, and an escaped backslash must not escape
    // what follows it.
    if (c == U'\\' && i + 1 < characters.size() && (characters[i + 1] == U'\'' || characters[i + 1] == U'\\')) {
      ++i;
      continue;
    }
    if (c == U'\'') {
      inside = !inside;
      continue;
    }
    if (!inside && is_one_of(c, field_letters)) return i;
  }
  return std::nullopt;
}

// Works in three steps: rewrite the escapes, cut the characters into tokens, then find the
// separator text. The picture 'o''clock' H is rewritten to 'o\'clock' H, which gives literals for
// o'clock and the blank and a Field for H. Elements that cannot be reproduced only clear the
// supported flag and the scan goes on, so a malformed rest is still reported as Malformed.
HostResult<DateTimePattern> compile_datetime_pattern(const HostResult<std::string>& picture,
                                                     std::u32string_view field_letters) {
  if (!picture) return platform::forward_error(picture);
  // Backslashes written twice; inside quotes a doubled quote becomes an escaped quote.
  const std::u32string given = decode(*picture);
  std::u32string chars;
  // Each character becomes at most two.
  if (!platform::try_reserve(chars, given.size() * 2)) return std::unexpected(Failure::OutOfMemory);
  bool inside = false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const char32_t c = given[i];
    if (c == U'\\') {
      chars += U"\\\\";
    } else if (c == U'\'') {
      // A doubled quote is an escape only within a quotation. Outside one, the first quote opens a
      // quotation and the second may close it again, leaving no text.
      if (inside && i + 1 < given.size() && given[i + 1] == U'\'') {
        chars += U"\\'";
        ++i;
      } else {
        inside = !inside;
        chars.push_back(c);
      }
    } else {
      chars.push_back(c);
    }
  }
  if (chars.size() > kMaxPictureCharacters) return std::unexpected(Failure::Unreproduced);

  DateTimePattern pattern;
  // A picture of one character, such as "d", still compiles; format_host_datetime refuses it
  // later.
  pattern.supported = chars.size() >= 2;
  // No character gives more than one token, so this is room enough for the whole picture.
  if (!platform::try_reserve(pattern.tokens, chars.size())) return std::unexpected(Failure::OutOfMemory);
  auto emit = [&](DateTimeToken token) -> bool {
    if (pattern.tokens.size() == kMaxTokens) return false;
    pattern.tokens.push_back(token);
    return true;
  };
  auto literal = [](char32_t c) { return DateTimeToken{DateTimeTokenKind::Literal, c, 0, false}; };
  const std::size_t n = chars.size();
  for (std::size_t i = 0; i < n;) {
    const char32_t c = chars[i];
    // Either kind of quote opens a quotation, and only the same kind closes it; the other kind is
    // plain text inside. Each quoted character becomes a literal, so field letters lose their
    // meaning there.
    if (c == U'\'' || c == U'"') {
      std::size_t j = i + 1;
      bool closed = false;
      while (j < n) {
        if (chars[j] == U'\\') {
          if (j + 1 == n) break;
          if (!emit(literal(chars[j + 1]))) return std::unexpected(Failure::Unreproduced);
          j += 2;
        } else if (chars[j] == c) {
          closed = true;
          break;
        } else {
          if (!emit(literal(chars[j]))) return std::unexpected(Failure::Unreproduced);
          ++j;
        }
      }
      if (!closed) return std::unexpected(Failure::Malformed);
      i = j + 1;
      continue;
    }
    if (c == U'\\') {
      if (i + 1 == n) return std::unexpected(Failure::Malformed);
      if (!emit(literal(chars[i + 1]))) return std::unexpected(Failure::Unreproduced);
      i += 2;
      continue;
    }
    // A percent sign gives no token and makes the picture unsupported. At the end of the picture,
    // or before a quote, a backslash or another percent sign, it is malformed.
    if (c == U'%') {
      if (i + 1 == n) return std::unexpected(Failure::Malformed);
      const char32_t next = chars[i + 1];
      if (next == U'"' || next == U'%' || next == U'\'' || next == U'\\') return std::unexpected(Failure::Malformed);
      pattern.supported = false;
      ++i;
      continue;
    }
    // Equal letters form one element: "dd" is one Field with count 2, not two fields.
    std::size_t run = 1;
    while (i + run < n && chars[i + run] == c) ++run;
    bool ok = true;
    switch (c) {
      case U'd':
      case U'M':
      case U'H':
      case U'h':
      case U'm':
      case U's':
        if (run <= 2) {
          ok = emit({DateTimeTokenKind::Field, c, static_cast<std::uint8_t>(run), false});
        } else {
          // No token is written for a longer run; the cleared flag keeps the incomplete list from
          // being formatted.
          pattern.supported = false;
        }
        break;
      case U'y':
        // Counts 1 and 2 later print the year within its century, counts 3 and 4 the full year.
        if (run <= 4) {
          ok = emit({DateTimeTokenKind::Field, c, static_cast<std::uint8_t>(run), false});
        } else {
          pattern.supported = false;
        }
        break;
      case U't':
        if (run <= 2) {
          ok = emit({DateTimeTokenKind::Designator, 0, 0, run == 2});
        } else {
          pattern.supported = false;
        }
        break;
      case U'F':
      case U'K':
      case U'f':
      case U'g':
      case U'z':
        pattern.supported = false;
        break;
      case U'/':
      case U':':
        // Every character of the run is a token of its own, so "//" prints the whole separator
        // text twice.
        for (std::size_t k = 0; k < run && ok; ++k) ok = emit({DateTimeTokenKind::Separator, 0, 0, c == U'/'});
        break;
      default:
        for (std::size_t k = 0; k < run && ok; ++k) ok = emit(literal(c));
        break;
    }
    if (!ok) return std::unexpected(Failure::Unreproduced);
    i += run;
  }

  // The separator text: what lies between the first field's run and the next field.
  if (const auto first = find_pattern_field(chars, 0, field_letters)) {
    std::size_t end = *first;
    while (end < n && chars[end] == chars[*first]) ++end;
    if (const auto second = find_pattern_field(chars, end, field_letters)) {
      for (std::size_t k = end; k < *second; ++k) {
        // The quote marks are dropped but the text between them is kept.
        if (chars[k] == U'\'') continue;
        // The escaping backslash is skipped and the character after it is taken as it is.
        if (chars[k] == U'\\') {
          ++k;
          if (k >= *second) break;
        }
        core::append_utf8(pattern.separator, chars[k]);
      }
    }
  }
  return pattern;
}

// Failures of the parts this picture uses come first, then the calendar and supported checks, then
// the date range. A Malformed separator source therefore wins over an Unreproduced picture.
HostResult<std::string> format_host_datetime(const HostProfileResult& profile, bool date, const HostInstant& instant) {
  if (!profile) return platform::forward_error(profile);
  const HostResult<DateTimePattern>& chosen = date ? profile->short_date : profile->time;
  if (!chosen) return platform::forward_error(chosen);
  const DateTimePattern& pattern = *chosen;

  std::string_view date_separator;
  std::string_view time_separator;
  // A "/" takes the separator of the short-date picture even in a time picture, so a time can fail
  // because of the date setting. A ":" depends on the time picture in the same way.
  if (has_token(pattern, DateTimeTokenKind::Separator, true)) {
    if (!profile->short_date) return platform::forward_error(profile->short_date);
    date_separator = profile->short_date->separator;
  }
  if (has_token(pattern, DateTimeTokenKind::Separator, false)) {
    if (!profile->time) return platform::forward_error(profile->time);
    time_separator = profile->time->separator;
  }
  const bool designators = has_kind(pattern, DateTimeTokenKind::Designator);
  if (designators) {
    if (!profile->am) return platform::forward_error(profile->am);
    if (!profile->pm) return platform::forward_error(profile->pm);
  }
  if (profile->calendar_type != 1 || !pattern.supported) return std::unexpected(Failure::Unreproduced);
  // A single "t" prints one UTF-16 unit, which cannot hold a character above 0xFFFF. Both
  // designators are tested whatever the hour, so the outcome does not change between morning and
  // afternoon.
  if (has_token(pattern, DateTimeTokenKind::Designator, false)) {
    for (const std::string* designator : {&*profile->am, &*profile->pm}) {
      std::size_t pos = 0;
      if (!designator->empty() && core::next_code_point(*designator, pos) > 0xFFFF) {
        return std::unexpected(Failure::Unreproduced);
      }
    }
  }

  const std::int64_t local = instant.unix_seconds + instant.offset_seconds;
  std::int64_t days = local / kSecondsPerDay;
  std::int64_t second_of_day = local % kSecondsPerDay;
  // The remainder is negative before 1970. A local value of -1 gives day 0 and second -1,
  // corrected to day -1 and second 86399.
  if (second_of_day < 0) {
    second_of_day += kSecondsPerDay;
    --days;
  }
  const CivilDate civil = civil_from_days(days);
  // Beyond bounding the output to four year digits, this keeps the year positive for the remainder
  // and the unsigned conversion below.
  if (civil.year < 1 || civil.year > 9999) return std::unexpected(Failure::Unreproduced);
  // Noon, second 43200, already takes the pm text.
  const std::string_view designator =
      designators ? std::string_view(second_of_day < 43200 ? *profile->am : *profile->pm) : std::string_view();

  // An upper bound of the output in UTF-16 units: a field counts as two digits, or four for a full
  // year, even where one digit is printed.
  std::uint64_t estimate = 0;
  const std::uint64_t date_separator_units = core::utf16_length(date_separator);
  const std::uint64_t time_separator_units = core::utf16_length(time_separator);
  const std::uint64_t designator_units = core::utf16_length(designator);
  for (const DateTimeToken& t : pattern.tokens) {
    std::uint64_t units = 0;
    switch (t.kind) {
      case DateTimeTokenKind::Field:
        units = t.character == U'y' && t.count >= 3 ? 4 : 2;
        break;
      case DateTimeTokenKind::Designator:
        units = t.flag ? designator_units : (designator.empty() ? 0 : 1);
        break;
      case DateTimeTokenKind::Separator:
        units = t.flag ? date_separator_units : time_separator_units;
        break;
      case DateTimeTokenKind::Literal:
        units = utf16_units(t.character);
        break;
    }
    if (estimate > std::numeric_limits<std::uint64_t>::max() - units) return std::unexpected(Failure::OutOfMemory);
    estimate += units;
  }
  if (estimate > kMaxOutputUnits) return std::unexpected(Failure::Unreproduced);
  std::string out;
  // Three bytes for each UTF-16 unit cover the UTF-8 text, so the appends below stay within the
  // reservation.
  if (!platform::try_reserve(out, estimate * 3)) return std::unexpected(Failure::OutOfMemory);

  const auto hour = static_cast<unsigned>(second_of_day / 3600);
  const auto minute = static_cast<unsigned>(second_of_day / 60 % 60);
  const auto second = static_cast<unsigned>(second_of_day % 60);
  for (const DateTimeToken& t : pattern.tokens) {
    switch (t.kind) {
      case DateTimeTokenKind::Field: {
        std::uint64_t value = 0;
        switch (t.character) {
          case U'd': value = civil.day; break;
          case U'M': value = civil.month; break;
          // 2005 prints as 5 for "y", 05 for "yy" and 2005 for "yyy".
          case U'y': value = static_cast<std::uint64_t>(t.count >= 3 ? civil.year : civil.year % 100); break;
          case U'H': value = hour; break;
          // The twelve-hour clock has no zero: hours 0 and 12 both print 12, and 13 prints 1.
          case U'h': value = hour % 12 == 0 ? 12 : hour % 12; break;
          case U'm': value = minute; break;
          case U's': value = second; break;
          // The compiler of pictures writes no other letter; this catches a pattern built in
          // another way.
          default: return std::unexpected(Failure::UnknownToken);
        }
        append_padded(out, value, t.count);
        break;
      }
      case DateTimeTokenKind::Designator:
        if (t.flag) {
          out += designator;
        } else if (!designator.empty()) {
          // After the call pos is the byte length of the first character, so the cut cannot split
          // a UTF-8 sequence.
          std::size_t pos = 0;
          core::next_code_point(designator, pos);
          out += designator.substr(0, pos);
        }
        break;
      case DateTimeTokenKind::Separator:
        out += t.flag ? date_separator : time_separator;
        break;
      case DateTimeTokenKind::Literal:
        core::append_utf8(out, t.character);
        break;
    }
  }
  return out;
}

HostDateTimeSources HostDateTimeSources::standard() {
  return HostDateTimeSources{platform::en_us_regional_settings(), &platform::realtime_nanoseconds,
                             &platform::local_utc_offset_seconds};
}

// The optional tells whether the settings were read, the result inside it whether that worked. A
// failure is kept as well and not read again.
const HostProfileResult& HostDateTimeCells::profile() {
  if (!profile_) profile_.emplace(read_locale_datetime_formats(sources_.settings));
  return *profile_;
}

// Fills the cell in every branch, then answers from it. The returned view points into the cell, so
// it must not outlive this object or a refill of the cell.
NativeImportResult<std::string_view> HostDateTimeCells::format_cell(std::optional<NativeImportResult<std::string>>& cell,
                                                                    bool date, std::int64_t unix_seconds,
                                                                    std::uint32_t nanoseconds) {
  const HostProfileResult& p = profile();
  if (!p) {
    cell.emplace(std::unexpected(host_datetime_error(p.error())));
  } else {
    // Without an offset function the text is in UTC. A function that gives no offset for the
    // instant is a refusal, not UTC.
    const std::optional<std::int32_t> offset =
        sources_.local_offset ? sources_.local_offset(unix_seconds) : std::optional<std::int32_t>(0);
    if (!offset) {
      cell.emplace(std::unexpected(host_datetime_error(Failure::Unreproduced)));
    } else {
      auto text = format_host_datetime(p, date, HostInstant{unix_seconds, nanoseconds, *offset});
      if (text) {
        cell.emplace(std::move(*text));
      } else {
        cell.emplace(std::unexpected(host_datetime_error(text.error())));
      }
    }
  }
  if (!*cell) return std::unexpected(cell->error());
  return std::string_view(**cell);
}

// The clock is read only when the cell is empty. Date and time have separate cells, so each takes
// its own reading at its first use.
NativeImportResult<std::string_view> HostDateTimeCells::current_text(
    std::optional<NativeImportResult<std::string>>& cell, bool date) {
  if (cell) {
    if (!*cell) return std::unexpected(cell->error());
    return std::string_view(**cell);
  }
  const std::uint64_t now = sources_.clock ? sources_.clock() : platform::realtime_nanoseconds();
  return format_cell(cell, date, static_cast<std::int64_t>(now / 1000000000),
                     static_cast<std::uint32_t>(now % 1000000000));
}

NativeImportResult<std::string_view> HostDateTimeCells::current_time_text() { return current_text(current_time_, false); }

NativeImportResult<std::string_view> HostDateTimeCells::current_date_text() { return current_text(current_date_, true); }

// The first call decides the text: a later call returns the kept result even for another file
// time.
NativeImportResult<std::string_view> HostDateTimeCells::modified_date_text(std::uint64_t windows_file_time) {
  if (modified_date_) {
    if (!*modified_date_) return std::unexpected(modified_date_->error());
    return std::string_view(**modified_date_);
  }
  // Whole seconds rounded down, before 1970 as well.
  const __int128 intervals = static_cast<__int128>(windows_file_time) - kWindowsEpochIntervals;
  // The difference is taken in 128 bits because a file time may exceed the signed 64-bit range and
  // may also lie before 1970. One interval before 1970 gives 0 seconds and rest -1, corrected to
  // -1 seconds and rest 9999999.
  auto seconds = static_cast<std::int64_t>(intervals / 10000000);
  auto rest = static_cast<std::int64_t>(intervals % 10000000);
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  // The rest is below 10000000, so 100 times it fits 32 bits.
  return format_cell(modified_date_, true, seconds, static_cast<std::uint32_t>(rest * 100));
}

}  // namespace norvex::schematic::source_datetime_native
