#include "sch/json/written_back_fields.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "core/unicode_text.hpp"
#include "sch/record_common.hpp"

namespace norvex::sch::json {

namespace {

using V = SchRecordVariant;

// The plain forms of a stored value that the writers keep for an unedited record.
enum class StoredForm : std::uint8_t {
  RecordNumber,  // the record's own RECORD number, in decimal
  Integer,       // decimal without sign '+', blanks or leading zeros, within the key's range
  True,          // "T"
  Text,          // printable ASCII without a '%' or blanks at either end
};

// One key a kind's writer leaves as stored when its value has the form. An indexed key is its
// stem followed by a number from 1 without leading zeros (X1, Y12).
struct WrittenBackKey {
  std::string_view key;
  StoredForm form;
  std::int64_t low = 0;
  std::int64_t high = 0;
  bool indexed = false;
};

constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

constexpr WrittenBackKey integer_key(std::string_view key, std::int64_t low, std::int64_t high) {
  return {key, StoredForm::Integer, low, high};
}
constexpr WrittenBackKey text_key(std::string_view key) { return {key, StoredForm::Text}; }
constexpr WrittenBackKey true_key(std::string_view key) { return {key, StoredForm::True}; }
constexpr WrittenBackKey coordinate_key(std::string_view key) { return integer_key(key, -32768, 32767); }
constexpr WrittenBackKey colour_key(std::string_view key) { return integer_key(key, 0, 16777215); }

// What every kind below shares: the common part, with an IndexInSheet of -2 (which the common
// writer drops) left out, and the identifier.
constexpr std::array kWrittenBackCommonKeys{
    WrittenBackKey{"RECORD", StoredForm::RecordNumber},
    integer_key("OwnerIndex", -1, kI32Max),
    integer_key("IndexInSheet", -1, kI32Max),
    integer_key("OwnerPartId", -1, 32767),
    integer_key("OwnerPartDisplayMode", 0, 255),
    text_key("UniqueID"),
};

// The common keys followed by a kind's, in one table searched once per field.
template <std::size_t... Sizes>
constexpr auto written_back_keys(const std::array<WrittenBackKey, Sizes>&... kinds) {
  std::array<WrittenBackKey, kWrittenBackCommonKeys.size() + (Sizes + ...)> all{};
  std::size_t at = 0;
  for (const WrittenBackKey& key : kWrittenBackCommonKeys) all[at++] = key;
  ((std::copy(kinds.begin(), kinds.end(), all.begin() + static_cast<std::ptrdiff_t>(at)), at += Sizes), ...);
  return all;
}

constexpr std::array kWrittenBackComponentKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), colour_key("Color"), colour_key("AreaColor"),
    text_key("LibReference"), text_key("DesignItemId"), text_key("ComponentDescription"),
    integer_key("PartCount", 0, 32767), integer_key("DisplayModeCount", 0, 255),
    integer_key("CurrentPartId", 0, 32767), integer_key("DisplayMode", 0, 255), integer_key("Orientation", 0, 3),
    true_key("IsMirrored"), true_key("ShowHiddenFields"), true_key("ShowHiddenPins"), true_key("DisplayFieldNames"),
    true_key("PinsMoveable"), true_key("OverideColors"),
};

constexpr std::array kWrittenBackPinKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), integer_key("PinLength", 0, 32767),
    text_key("Name"), text_key("Designator"), text_key("Description"),
    integer_key("Electrical", 0, 7), integer_key("PinConglomerate", 0, 127),
};

constexpr std::array kWrittenBackRectangleKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), coordinate_key("Corner.X"), coordinate_key("Corner.Y"),
    colour_key("Color"), colour_key("AreaColor"), integer_key("LineWidth", 0, 3), true_key("IsSolid"),
    true_key("Transparent"),
};

constexpr std::array kWrittenBackLineKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), coordinate_key("Corner.X"), coordinate_key("Corner.Y"),
    colour_key("Color"), colour_key("AreaColor"), integer_key("LineWidth", 0, 3),
};

constexpr std::array kWrittenBackLabelKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), colour_key("Color"), colour_key("AreaColor"),
    integer_key("FontID", 1, 32767), text_key("Text"), integer_key("Orientation", 0, 3),
    integer_key("Justification", 0, 8), true_key("IsMirrored"),
};

constexpr std::array kWrittenBackWireKeys{
    colour_key("Color"), integer_key("LineWidth", 0, 3), integer_key("LocationCount", 0, 32767),
    WrittenBackKey{"X", StoredForm::Integer, -32768, 32767, true}, WrittenBackKey{"Y", StoredForm::Integer, -32768, 32767, true},
};

constexpr std::array kWrittenBackNetLabelKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), colour_key("Color"), integer_key("FontID", 1, 32767),
    text_key("Text"), integer_key("Orientation", 0, 3), integer_key("Justification", 0, 8),
};

constexpr std::array kWrittenBackPowerPortKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), colour_key("Color"), colour_key("AreaColor"),
    text_key("Text"), integer_key("FontID", 1, 32767), integer_key("Orientation", 0, 3), integer_key("Style", 0, 10),
    true_key("ShowNetName"),
};

constexpr std::array kWrittenBackJunctionKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), colour_key("Color"), colour_key("AreaColor"),
    integer_key("Size", 0, 32767), true_key("Locked"),
};

// Designator and Parameter; the Parameter-only keys follow.
constexpr std::array kWrittenBackParameterKeys{
    coordinate_key("Location.X"), coordinate_key("Location.Y"), colour_key("Color"), integer_key("FontID", 1, 32767),
    text_key("Text"), text_key("Name"), integer_key("Orientation", 0, 3), integer_key("ReadOnlyState", 0, 3),
    true_key("IsHidden"), true_key("IsMirrored"),
};
constexpr std::array kWrittenBackParameterOnlyKeys{
    true_key("ShowName"), text_key("Description"), true_key("NotAutoPosition"),
};

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number as a writer writes it: digits without leading zeros, '-' before a non-zero
// one, within [low, high].
bool is_written_integer(std::string_view text, std::int64_t low, std::int64_t high) {
  std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 10 || (digits.front() == '0' && (digits.size() > 1 || text.size() > 1))) {
    return false;
  }
  std::int64_t value = 0;
  for (char c : digits) {
    if (!is_ascii_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  if (text.size() != digits.size()) value = -value;
  return value >= low && value <= high;
}

bool is_written_text(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (char c : text) {
    if (c < 0x20 || c > 0x7E || c == '%') return false;
  }
  return true;
}

bool is_written_index(std::string_view digits) {
  return !digits.empty() && digits.size() <= 5 && digits.front() != '0' && is_written_integer(digits, 1, 65535);
}

bool matches_key(const WrittenBackKey& allowed, std::string_view key) {
  if (allowed.indexed) {
    return key.size() > allowed.key.size() && key.starts_with(allowed.key) &&
           is_written_index(key.substr(allowed.key.size()));
  }
  // Most candidates differ in size or first letter, which rules them out without a comparison.
  return key.size() == allowed.key.size() && key.front() == allowed.key.front() &&
         std::memcmp(key.data(), allowed.key.data(), key.size()) == 0;
}

bool has_written_form(const WrittenBackKey& allowed, std::string_view value, std::uint8_t record_number) {
  switch (allowed.form) {
    case StoredForm::RecordNumber: return is_written_integer(value, record_number, record_number);
    case StoredForm::Integer: return is_written_integer(value, allowed.low, allowed.high);
    case StoredForm::True: return value == "T";
    case StoredForm::Text: return is_written_text(value);
  }
  return false;
}

// Whether every kept field is one of the allowed keys with its form.
bool fields_written_back(const SchRecord& record, std::span<const WrittenBackKey> keys) {
  const RawFields& kept = record.common().kept_fields;
  // Fields that are not what the stored bytes decode to (merged duplicates, twins folded) are
  // left to the writer.
  if (!kept.matches_source()) return false;
  const std::uint8_t number = record.record_number();
  for (const auto& [key, value] : kept.fields()) {
    if (key.empty()) return false;
    const auto allowed = std::find_if(keys.begin(), keys.end(), [&](const WrittenBackKey& k) { return matches_key(k, key); });
    if (allowed == keys.end() || !has_written_form(*allowed, value, number)) return false;
  }
  return true;
}

}  // namespace

bool read_record_writes_back_kept_fields(const SchRecord& record) {
  static constexpr auto kComponent = written_back_keys(kWrittenBackComponentKeys);
  static constexpr auto kPin = written_back_keys(kWrittenBackPinKeys);
  static constexpr auto kRectangle = written_back_keys(kWrittenBackRectangleKeys);
  static constexpr auto kLine = written_back_keys(kWrittenBackLineKeys);
  static constexpr auto kLabel = written_back_keys(kWrittenBackLabelKeys);
  static constexpr auto kWire = written_back_keys(kWrittenBackWireKeys);
  static constexpr auto kNetLabel = written_back_keys(kWrittenBackNetLabelKeys);
  static constexpr auto kPowerPort = written_back_keys(kWrittenBackPowerPortKeys);
  static constexpr auto kJunction = written_back_keys(kWrittenBackJunctionKeys);
  static constexpr auto kDesignator = written_back_keys(kWrittenBackParameterKeys);
  static constexpr auto kParameter = written_back_keys(kWrittenBackParameterKeys, kWrittenBackParameterOnlyKeys);
  switch (record.variant()) {
    case V::Component: return fields_written_back(record, kComponent);
    case V::Pin: return fields_written_back(record, kPin);
    case V::Rectangle: return fields_written_back(record, kRectangle);
    case V::Line: return fields_written_back(record, kLine);
    case V::Label: return fields_written_back(record, kLabel);
    case V::Wire:
    case V::Bus: return fields_written_back(record, kWire);
    case V::NetLabel: return fields_written_back(record, kNetLabel);
    case V::PowerPort: return fields_written_back(record, kPowerPort);
    case V::Junction: return fields_written_back(record, kJunction);
    case V::Designator: return fields_written_back(record, kDesignator);
    case V::Parameter: {
      // A parameter named ProbeValueDisplay loses its Text when written.
      const auto name = record.common().kept_fields.get("Name");
      if (name && core::ascii_equal_ignore_case(*name, "ProbeValueDisplay")) return false;
      return fields_written_back(record, kParameter);
    }
    default: return false;
  }
}

}  // namespace norvex::sch::json
