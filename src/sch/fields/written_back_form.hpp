#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace norvex::sch {

// The plain forms of a stored value that the writers keep for an unedited record. A text is
// held as read, decoded to UTF-8; none holds a NUL or DEL.
enum class WrittenBackForm : std::uint8_t {
  RecordNumber,  // the record's own RECORD number, in decimal
  Integer,       // decimal without sign '+', blanks or leading zeros, within the key's range
  True,          // "T"
  Flag,          // "T" or "F", for a flag whose writer leaves an unedited value as stored
  Identifier,    // a printable text without the twin marker or white space at either end
  Text,          // a printable text without the twin marker, not only white space
  Twin,          // a "%UTF8%" twin's text: no control byte, twin marker, pipe escape or blank at either end
  Stored,        // any text without a NUL or DEL, for a key whose writer leaves an unedited value as stored
  Empty,         // nothing
  Decimal,       // an identifier that reads as a finite decimal number, exponent allowed
  LibraryName,   // a text that names no table of a database library (".DBLIB/" in any case)
};

// The size of the decimal number a writer writes that `text` (`available` bytes) begins with,
// up to its first byte that is no digit: digits without leading zeros, '-' before a non-zero
// one, within [low, high]; npos when it begins with no such number. The number is left in
// `value`, so that whoever needs it has it without reading the digits again. Inline: most fields
// of most records are numbers.
[[gnu::always_inline]] inline std::size_t written_back_integer_size(const char* text, std::size_t available,
                                                                    std::int64_t low, std::int64_t high,
                                                                    std::int64_t& value) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const bool negative = available != 0 && *text == '-';
  const char* digits = text + (negative ? 1 : 0);
  // Eleven digits are read at most, which tells a number of more than ten.
  const std::size_t most = std::min<std::size_t>(available - (negative ? 1 : 0), 11);
  std::size_t count = 0;
  value = 0;
  while (count < most) {
    const unsigned digit = static_cast<unsigned char>(digits[count]) - unsigned{'0'};
    if (digit > 9) break;
    value = value * 10 + digit;
    ++count;
  }
  if (count == 0 || count > 10 || (*digits == '0' && (count > 1 || negative))) return kNone;
  if (negative) value = -value;
  return value >= low && value <= high ? count + (negative ? 1 : 0) : kNone;
}

[[gnu::always_inline]] inline bool is_written_back_integer(std::string_view text, std::int64_t low, std::int64_t high,
                                                           std::int64_t& value) {
  return written_back_integer_size(text.data(), text.size(), low, high, value) == text.size();
}
[[gnu::always_inline]] inline bool is_written_back_integer(std::string_view text, std::int64_t low, std::int64_t high) {
  std::int64_t value = 0;
  return is_written_back_integer(text, low, high, value);
}

// The texts of a kind may have white space at either end: the record is parsed from its values
// trimmed, and the writers leave an unedited text as stored, blanks and all. A value of white
// space alone trims to nothing. No byte is a control character (below 0x20 or DEL).
bool is_written_back_text(std::string_view text);
// An identifier is such a text without blanks at either end: its writer trims it.
bool is_written_back_identifier(std::string_view text);
// A twin's text is folded into its field as it is; one that pipe escapes or blanks would make
// read differently is left to the writer.
bool is_written_back_twin(std::string_view text);
// A decimal its writer refuses to write when it reads as infinite or not a number, and otherwise
// leaves as stored.
bool is_written_back_decimal(std::string_view text);
// A component's library name the reader leaves whole: one naming a database library's table
// is split into the library and the table, which its writer then writes apart.
bool is_written_back_library_name(std::string_view text);
// A parameter named ProbeValueDisplay, by its field (read trimmed) or its twin, loses its Text
// when written.
bool is_probe_name(std::string_view name);

inline bool has_written_back_form(WrittenBackForm form, std::int64_t low, std::int64_t high, std::string_view value,
                                  std::uint8_t record_number) {
  // Most fields are numbers; they are told without the jump through the table of forms.
  if (form == WrittenBackForm::Integer) return is_written_back_integer(value, low, high);
  switch (form) {
    case WrittenBackForm::RecordNumber:
      return is_written_back_integer(value, record_number, record_number);
    case WrittenBackForm::Integer:
      return is_written_back_integer(value, low, high);
    case WrittenBackForm::True:
      return value == "T";
    case WrittenBackForm::Flag:
      return value == "T" || value == "F";
    case WrittenBackForm::Identifier:
      return is_written_back_identifier(value);
    case WrittenBackForm::Text:
      return is_written_back_text(value);
    case WrittenBackForm::Twin:
      return is_written_back_twin(value);
    case WrittenBackForm::Stored:
      return value.find('\0') == std::string_view::npos && value.find('\x7F') == std::string_view::npos;
    case WrittenBackForm::Empty:
      return value.empty();
    case WrittenBackForm::Decimal:
      return is_written_back_decimal(value);
    case WrittenBackForm::LibraryName:
      return is_written_back_library_name(value);
  }
  return false;
}

}  // namespace norvex::sch
