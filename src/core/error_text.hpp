#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os_error.hpp"

namespace norvex::core {

// The structured form of error values: the one writer every error type uses for its debug
// text, so that all errors of the program read alike.
//
//   Name                                   a variant without content
//   Name(value)                            a variant carrying one unnamed value
//   Name { field: value, other: "text" }   a variant or record with named fields

// A text in double quotes with quotes, backslashes, control characters, unprintable
// characters and combining marks escaped; every other character is kept as it is.
std::string quote_text(std::string_view utf8);

// The text a diagnostic shows for an offending text value, as a script language prints a
// string's representation: between apostrophes, or double quotes when the text holds an
// apostrophe and no double quote; tab, line ends, the backslash and the quote escaped, the other
// controls (C0 and C1) written \x and two hexadecimal digits, or \u{hex} without leading zeros;
// bytes that are not UTF-8 kept as they are. The form reaches users, so it is fixed.
enum class ControlEscape : std::uint8_t { hex_byte, unicode_braces };
std::string quote_display_text(std::string_view utf8, ControlEscape controls);

class StructuredForm {
 public:
  explicit StructuredForm(std::string_view name) : name_(name) {}

  StructuredForm& text(std::string_view field, std::string_view value);
  StructuredForm& number(std::string_view field, std::int64_t value);
  StructuredForm& number(std::string_view field, std::uint64_t value);
  StructuredForm& number(std::string_view field, int value) { return number(field, std::int64_t{value}); }
  StructuredForm& number(std::string_view field, unsigned value) { return number(field, std::uint64_t{value}); }
  StructuredForm& boolean(std::string_view field, bool value);
  StructuredForm& optional_text(std::string_view field, const std::optional<std::string>& value);
  StructuredForm& optional_number(std::string_view field, const std::optional<std::uint64_t>& value);
  // A value that is already in structured form: a nested error, an enumeration's variant name.
  StructuredForm& form(std::string_view field, std::string_view structured);
  StructuredForm& io_error(std::string_view field, const platform::IoError& error);

  std::string str() const;

 private:
  std::string name_;
  std::string fields_;
};

// Name(inner): a variant that carries one value without a field name.
std::string tuple_form(std::string_view name, std::string_view inner);
// None, or Some(inner).
std::string optional_form(const std::optional<std::string>& inner_structured);

// An operating-system error: Os { code, kind, message } for an error reported by number,
// Error { kind, message } for one raised with a fixed message.
std::string io_error_form(const platform::IoError& error);

}  // namespace norvex::core
