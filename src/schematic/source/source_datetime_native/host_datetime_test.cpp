/*
 * Checks the date and time texts from the settings table up to the kept cells. A helper class
 * starts from the fixed profile and changes single values, and two short functions run one picture
 * through the reader, the compiler and the formatter together. Most cases compare finished text or
 * a failure code, which pins down the order in which failures are reported. The cell tests replace
 * the clock or the settings to show what is read again and what is kept.
 */
#include "schematic/source/source_datetime_native/host_datetime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scoped_time_zone_test_support.hpp"

namespace norvex::schematic::source_datetime_native {
namespace {

using platform::RegionalValue;
using platform::RegionalValueType;
using Failure = HostDateTimeFailure;

constexpr std::int64_t kDay20240305 = 1709596800;  // 2024-03-05 00:00:00 UTC

// The offset is handed on, not added here, so the instant stays in UTC and the formatter has to
// move the day itself.
HostInstant at(std::int64_t seconds_of_day, std::int32_t offset = 0) {
  return HostInstant{kDay20240305 + seconds_of_day, 0, offset};
}

// A settings table: the fixed profile with some values replaced, added or left out.
class Settings {
 public:
  // Names and texts are copied into strings of this object, so that set can replace them.
  Settings() {
    for (const RegionalValue& v : platform::en_us_regional_settings()) {
      values_.push_back(Value{std::string(v.name), v.type, std::u16string(v.text), true});
    }
  }
  // Replaces the first entry of that name and makes it present again after a drop; an unknown name
  // is added at the end. Returning the object lets calls be chained.
  Settings& set(std::string_view name, std::u16string text, RegionalValueType type = RegionalValueType::String) {
    for (Value& v : values_) {
      if (v.name == name) {
        v = Value{std::string(name), type, std::move(text), true};
        return *this;
      }
    }
    values_.push_back(Value{std::string(name), type, std::move(text), true});
    return *this;
  }
  // The entry stays in the list and is only left out of the table; an unknown name changes
  // nothing.
  Settings& drop(std::string_view name) {
    for (Value& v : values_) {
      if (v.name == name) v.present = false;
    }
    return *this;
  }
  // Built anew from the present values at each call, so later changes by set and drop are seen.
  platform::RegionalSettings table() {
    table_.clear();
    for (const Value& v : values_) {
      if (v.present) table_.push_back(RegionalValue{v.name, v.type, v.text});
    }
    return table_;
  }
  HostProfileResult profile() { return read_locale_datetime_formats(table()); }

 private:
  struct Value {
    std::string name;
    RegionalValueType type;
    std::u16string text;
    bool present;
  };
  std::vector<Value> values_;
  std::vector<RegionalValue> table_;
};

// The whole path runs for each picture, so a failure may come from reading, compiling or
// formatting.
HostResult<std::string> date_text(std::u16string picture, const HostInstant& instant = at(9 * 3600)) {
  return format_host_datetime(Settings().set("sShortDate", std::move(picture)).profile(), true, instant);
}
HostResult<std::string> time_text(std::u16string picture, const HostInstant& instant, Settings settings = Settings()) {
  return format_host_datetime(settings.set("sTimeFormat", std::move(picture)).profile(), false, instant);
}

// In the last case the separator search sees dd inside the double quotes as the first field and
// the later d as the second. The text between them is a double quote and a blank, and that is what
// the "/" prints. In "yyy" the count is only a minimum width, so the year keeps its four digits.
TEST(HostDateTime, DatePicturesFormatTheDayAsTheSettingsWriteIt) {
  struct Case {
    std::u16string picture;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {u"M/d/yyyy", "3/5/2024"},
           {u"dd.MM.yyyy", "05.03.2024"},
           {u"yy-M-d", "24-3-5"},
           {u"yyy-M-d", "2024-3-5"},
           {u"yyyy\u0027\u5e74\u0027M\u0027\u6708\u0027d\u0027\u65e5\u0027", "2024年3月5日"},
           // The "/" prints the separator text, which is the hyphen between the first fields.
           {u"dd-MM/yyyy", "05-03-2024"},
           // A backslash of the settings is a character of its own, never an escape.
           {u"d \\y M", "5 \\24 3"},
           {u"M/d\\", "3/5\\"},
           // Only the single quote hides a field letter from the separator search.
           {u"\"dd\" d/M", "dd 5\" 3"},
       }) {
    const auto text = date_text(c.picture);
    // The message is evaluated only when the assertion fails, which is when error() may be read.
    ASSERT_TRUE(text.has_value()) << c.text << " code " << int(text.error());
    EXPECT_EQ(*text, c.text);
  }
}

TEST(HostDateTime, TimePicturesWriteHoursDesignatorsAndQuotedText) {
  // Second 429 of the day is in hour 0, which "h" writes as 12.
  EXPECT_EQ(time_text(u"h:mm:ss tt", at(7 * 60 + 9)), "12:07:09 AM");
  EXPECT_EQ(time_text(u"h:mm:ss tt", at(13 * 3600 + 7 * 60 + 9)), "1:07:09 PM");
  // A single "t" prints the first character of the designator. set returns an lvalue reference, so
  // std::move is needed to move the temporary into the parameter.
  EXPECT_EQ(time_text(u"HH:mm t", at(9 * 3600 + 30 * 60), std::move(Settings().set("s1159", u"vorm.").set("s2359", u"nachm."))),
            "09:30 v");
  // The doubled quote inside the quotation prints one quote, and the quotation goes on after it.
  EXPECT_EQ(time_text(u"'o''clock' H", at(9 * 3600)), "o'clock 9");
  // Local time is the UTC time plus the offset, the date too.
  EXPECT_EQ(time_text(u"H:mm", at(23 * 3600, 7200)), "1:00");
  // 23:00 plus 7200 seconds is second 90000, which is one day and 3600 seconds.
  EXPECT_EQ(date_text(u"M/d/yyyy", at(23 * 3600, 7200)), "3/6/2024");
}

TEST(HostDateTime, SeparatorTextsComeFromTheirOwnPictures) {
  const auto profile = Settings().set("sShortDate", u"dd.MM.yyyy").set("sTimeFormat", u"H/mm").profile();
  ASSERT_TRUE(profile.has_value());
  EXPECT_EQ(profile->short_date->separator, ".");
  EXPECT_EQ(profile->time->separator, "/");
  // A "/" in the time picture prints the short-date separator.
  EXPECT_EQ(format_host_datetime(profile, false, at(9 * 3600 + 30 * 60)), "9.30");
  // ... and fails with the short-date picture's failure when that one failed.
  const auto broken = Settings().set("sShortDate", u"d 'x").set("sTimeFormat", u"H/mm").profile();
  // The time picture itself is sound; only the separator it borrows is missing.
  EXPECT_EQ(format_host_datetime(broken, false, at(0)), std::unexpected(Failure::Malformed));
  // The time picture of the fixed profile has no "/", so the same broken short date does no harm
  // here.
  EXPECT_EQ(format_host_datetime(Settings().set("sShortDate", u"d 'x").profile(), false, at(0)), "12:00:00 AM");
}

// The Unreproduced cases compile and are refused when formatted: runs that are too long, a single
// character, the letter g and a percent sign. The Malformed ones already fail to compile, through
// an open quotation or a percent sign with nothing usable after it.
TEST(HostDateTime, PicturesThatCannotBeReproducedFail) {
  struct Case {
    std::u16string picture;
    Failure failure;
  };
  for (const Case& c : std::vector<Case>{
           {u"dddd, MMMM d, yyyy", Failure::Unreproduced},
           {u"d", Failure::Unreproduced},
           {u"yyyyy", Failure::Unreproduced},
           {u"d/M/yy g", Failure::Unreproduced},
           {u"%d/M", Failure::Unreproduced},
           {u"d 'x", Failure::Malformed},
           {u"d/M%", Failure::Malformed},
           {u"%'d/M", Failure::Malformed},
       }) {
    EXPECT_EQ(date_text(c.picture), std::unexpected(c.failure)) << int(c.failure);
  }
  // 2049 units exceed the limit on a single value, so this is refused while the setting is read.
  EXPECT_EQ(date_text(std::u16string(2049, u'x')), std::unexpected(Failure::Unreproduced));
  // Every backslash counts twice against the 2048 characters.
  EXPECT_EQ(date_text(u"d/M " + std::u16string(1022, u'\\')), std::unexpected(Failure::Unreproduced));
}

TEST(HostDateTime, ProfileValuesAreCheckedWhereTheyMatter) {
  EXPECT_EQ(Settings().set("iCalendarType", u"01").profile()->calendar_type, 1u);
  EXPECT_EQ(format_host_datetime(Settings().set("iCalendarType", u"01").profile(), true, at(0)), "3/5/2024");
  // Type 2 is a valid number, so the profile is read; the refusal comes from the formatter.
  EXPECT_EQ(format_host_datetime(Settings().set("iCalendarType", u"2").profile(), true, at(0)),
            std::unexpected(Failure::Unreproduced));
  // 4294967296 is one more than the largest 32-bit value.
  for (std::u16string calendar : {u"", u"1a", u"4294967296"}) {
    EXPECT_EQ(Settings().set("iCalendarType", calendar).profile(), std::unexpected(Failure::Malformed));
  }
  EXPECT_EQ(Settings().set("LocaleName", u"").profile(), std::unexpected(Failure::Malformed));
  // The text is the expected one; the value type alone makes it fail.
  EXPECT_EQ(Settings().set("LocaleName", u"en-US", RegionalValueType::Other).profile(),
            std::unexpected(Failure::Malformed));
  EXPECT_EQ(Settings().drop("iCalendarType").profile(), std::unexpected(Failure::Malformed));
  EXPECT_EQ(read_locale_datetime_formats(std::nullopt), std::unexpected(Failure::Malformed));
  // A missing table and a table without LocaleName give the same code.
  EXPECT_EQ(read_locale_datetime_formats(platform::RegionalSettings{}), std::unexpected(Failure::Malformed));

  // A designator of 1025 units matters only to a picture with a t run.
  Settings long_pm;
  // The failure stays in the pm slot. The date picture has no designator and ignores it, while the
  // time picture fails even at midnight, when only the am text would be printed.
  long_pm.set("s2359", std::u16string(1025, u'P'));
  const auto profile = long_pm.profile();
  EXPECT_EQ(format_host_datetime(profile, true, at(0)), "3/5/2024");
  EXPECT_EQ(format_host_datetime(profile, false, at(0)), std::unexpected(Failure::Unreproduced));
  // 1024 units is the longest value still accepted.
  EXPECT_EQ(read_registry_text(Settings().set("s1159", std::u16string(1024, u'A')).table(), "s1159")->size(), 1024u);
  // The explicit length is needed, or the string would end before the NUL.
  EXPECT_EQ(read_registry_text(Settings().set("s1159", std::u16string(u"A\0M", 3)).table(), "s1159"),
            std::unexpected(Failure::Malformed));
  // A high surrogate at the end has no second half.
  EXPECT_EQ(read_registry_text(Settings().set("s1159", u"A\xD800").table(), "s1159"),
            std::unexpected(Failure::Malformed));
  EXPECT_EQ(read_registry_text(Settings().set("s1159", u"\U0001F600").table(), "s1159"), "\xF0\x9F\x98\x80");
  // A first character beyond the Basic Multilingual Plane cannot be shown by a single t.
  EXPECT_EQ(time_text(u"h:mm t", at(0), std::move(Settings().set("s1159", u"\U0001F600"))),
            std::unexpected(Failure::Unreproduced));
  // "tt" prints the whole text, so the width of its first character does not matter.
  EXPECT_EQ(time_text(u"h:mm tt", at(0), std::move(Settings().set("s1159", u"\U0001F600"))), "12:00 \xF0\x9F\x98\x80");
  // An empty designator is not an error; the blank before it stays.
  EXPECT_EQ(time_text(u"h:mm t", at(0), std::move(Settings().set("s1159", u""))), "12:00 ");
}

TEST(HostDateTime, ErrorsOfTheCodes) {
  EXPECT_EQ(host_datetime_error(Failure::Unreproduced).appearance()->reason, "unqualified_native_document_special_context");
  EXPECT_EQ(host_datetime_error(Failure::Malformed).appearance()->slot, 0u);
  EXPECT_EQ(host_datetime_error(Failure::Malformed).reason(), "unqualified_native_host_datetime_profile");
  // The whole structured error is compared here, not just its reason.
  EXPECT_EQ(host_datetime_error(Failure::ReadFailed).structured(),
            NativeImportError::invalid_options("host date/time registry read failed").structured());
  EXPECT_EQ(host_datetime_error(Failure::UnknownToken).reason(), "host date/time compiled token differs");
  EXPECT_EQ(host_datetime_error(Failure::OutOfMemory).reason(), "host_datetime_profile_limit");
}

TEST(HostDateTimeCells, EachTextIsFormattedOnceFromOneClockReading) {
  int readings = 0;
  // The clock lambda captures this by reference, so raising it later moves the clock of the cells.
  std::uint64_t now = static_cast<std::uint64_t>(kDay20240305 + 9 * 3600 + 30 * 60) * 1000000000;
  HostDateTimeCells cells(HostDateTimeSources{platform::en_us_regional_settings(),
                                              [&] {
                                                ++readings;
                                                return now;
                                              },
                                              [](std::int64_t) { return std::optional<std::int32_t>(0); }});
  EXPECT_EQ(cells.current_date_text(), "3/5/2024");
  EXPECT_EQ(cells.current_time_text(), "9:30:00 AM");
  now += 3600ull * 1000000000;
  // The clock is an hour further, but the kept text is returned.
  EXPECT_EQ(cells.current_time_text(), "9:30:00 AM");
  // One reading for the date cell and one for the time cell; the third call adds none.
  EXPECT_EQ(readings, 2);
  // 2024-03-05 09:30 UTC as a file time; and one second before 1970.
  constexpr std::uint64_t kFileTime = (1709631000ull * 10000000) + 116444736000000000ull + 5;
  // The 5 extra intervals are less than a second and must not change the text.
  EXPECT_EQ(cells.modified_date_text(kFileTime), "3/5/2024");
  HostDateTimeCells early(HostDateTimeSources{platform::en_us_regional_settings(), [] { return 0ull; }, {}});
  // A single interval before 1970 has to round down into the last second of 1969. No offset
  // function is given, so the text is in UTC.
  EXPECT_EQ(early.modified_date_text(116444736000000000ull - 1), "12/31/1969");
}

// Runs once without a table and once with an empty one. The date is asked for twice, so the second
// answer comes from the filled cell and must carry the same error.
TEST(HostDateTimeCells, AMissingProfileRefusesEveryDateText) {
  for (auto settings : {std::optional<platform::RegionalSettings>(), std::optional(platform::RegionalSettings{})}) {
    HostDateTimeCells cells(HostDateTimeSources{settings, [] { return 0ull; }, {}});
    for (const auto& result : {cells.current_date_text(), cells.current_time_text(), cells.modified_date_text(0),
                               cells.current_date_text()}) {
      ASSERT_FALSE(result.has_value());
      ASSERT_NE(result.error().appearance(), nullptr);
      EXPECT_EQ(result.error().appearance()->slot, 0u);
      EXPECT_EQ(result.error().reason(), "unqualified_native_host_datetime_profile");
    }
  }
}

TEST(HostDateTimeCells, StandardSourcesTakeTheOffsetFromTheZone) {
  // Set before the cells run, because the standard offset function takes the offset from the zone
  // in force.
  platform::testing::ScopedTimeZone zone("Europe/Berlin");
  // 2024-07-03 21:46:40 UTC is 23:46:40 in Berlin.
  HostDateTimeSources sources = HostDateTimeSources::standard();
  // Only the clock is replaced, so the zone lookup is the real one; the summer offset is 7200
  // seconds.
  sources.clock = [] { return 1720043200ull * 1000000000; };
  HostDateTimeCells cells(std::move(sources));
  EXPECT_EQ(cells.current_time_text(), "11:46:40 PM");
}

}  // namespace
}  // namespace norvex::schematic::source_datetime_native
