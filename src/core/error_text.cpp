/*
 * Writes the text of error values: quoted strings, records with named fields, and single-value
 * variants. Both quoting functions run through quote_in_form, which walks the UTF-8 text one
 * character at a time. StructuredForm collects fields by chained calls, with each typed method
 * turning its value into text and handing it to form(), and str() adds the name and braces at the
 * end. Operating-system errors are built with the same class, so they can be nested as a field of
 * another error.
 */
#include "core/error_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fmt/format.h>

#include "core/checked_reserve.hpp"

namespace norvex::core {

namespace {

// Decides by Unicode general category, so unassigned code points count as unprintable. Of the
// space separators only U+0020 passes; a no-break space would look like a plain one.
bool is_printable(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    case U_SPACE_SEPARATOR:
      return c == 0x20;
    default:
      return true;
  }
}

// The two quoted forms share the walk and the escapes of the quote, the backslash, tab and the
// line ends; they differ in the quote, in which other characters are escaped and how, and in
// bytes that are not UTF-8.
enum class QuotedForm : std::uint8_t { structured, display };

// Writes the opening quote, then one character per turn, then the closing quote. The controls
// argument matters only to the display form.
std::string quote_in_form(std::string_view utf8, QuotedForm form, ControlEscape controls) {
  const bool structured = form == QuotedForm::structured;
  // Double quotes are chosen only if that avoids escaping: a text holding both kinds of quote
  // stays between apostrophes and has its apostrophes escaped.
  const bool display_double =
      !structured && utf8.find('\'') != std::string_view::npos && utf8.find('"') == std::string_view::npos;
  const char quote = structured || display_double ? '"' : '\'';
  std::string out;
  core::reserve_bounded(out, utf8.size() + 2);
  out.push_back(quote);
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    // Moves i past the character and sets c negative for an ill-formed sequence, which may span
    // several bytes; start keeps the beginning so that the bytes can still be copied or escaped.
    U8_NEXT(bytes, i, length, c);
    const std::string_view character = utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    if (c < 0) {
      // Bytes that are not UTF-8 (possible in file-system paths) are shown one by one in the
      // structured form.
      if (!structured) {
        out.append(character);
        continue;
      }
      for (int32_t k = start; k < i; ++k) out += fmt::format("\\x{:02X}", bytes[k]);
      continue;
    }
    // Only the quote in use is escaped; the other kind passes unchanged. Both characters matched
    // here are ASCII, so the narrowing to char loses nothing.
    if (c == quote || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      continue;
    }
    switch (c) {
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      default: break;
    }
    if (structured) {
      if (c == 0) {
        out += "\\0";
      } else if (!is_printable(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) {
        // Combining marks count as printable above, so they need the second test: shown raw,
        // U+0301 would merge with the character or quote before it.
        out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
      } else {
        out.append(character);
      }
    } else if (c < 32 || (c >= 127 && c <= 159)) {
      out += controls == ControlEscape::hex_byte ? fmt::format("\\x{:02x}", static_cast<unsigned>(c))
                                                 : fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
    } else {
      out.append(character);
    }
  }
  out.push_back(quote);
  return out;
}

}  // namespace

// The empty braces give ControlEscape's zero value, which the structured form does not read.
std::string quote_text(std::string_view utf8) { return quote_in_form(utf8, QuotedForm::structured, {}); }

std::string quote_display_text(std::string_view utf8, ControlEscape controls) {
  return quote_in_form(utf8, QuotedForm::display, controls);
}

// The value is appended as it stands, so it must already be quoted or otherwise in final form. A
// non-empty fields_ means an earlier field exists and a separator is due.
StructuredForm& StructuredForm::form(std::string_view field, std::string_view structured) {
  if (!fields_.empty()) fields_ += ", ";
  fields_ += field;
  fields_ += ": ";
  fields_ += structured;
  return *this;
}

StructuredForm& StructuredForm::text(std::string_view field, std::string_view value) {
  return form(field, quote_text(value));
}

StructuredForm& StructuredForm::number(std::string_view field, std::int64_t value) {
  return form(field, std::to_string(value));
}

StructuredForm& StructuredForm::number(std::string_view field, std::uint64_t value) {
  return form(field, std::to_string(value));
}

StructuredForm& StructuredForm::boolean(std::string_view field, bool value) {
  return form(field, value ? "true" : "false");
}

// A present text is quoted inside Some(...), so a text reading None cannot be mistaken for an
// absent value.
StructuredForm& StructuredForm::optional_text(std::string_view field, const std::optional<std::string>& value) {
  return form(field, value ? tuple_form("Some", quote_text(*value)) : std::string("None"));
}

StructuredForm& StructuredForm::optional_number(std::string_view field, const std::optional<std::uint64_t>& value) {
  return form(field, value ? tuple_form("Some", std::to_string(*value)) : std::string("None"));
}

StructuredForm& StructuredForm::io_error(std::string_view field, const platform::IoError& error) {
  return form(field, io_error_form(error));
}

// Without fields the braces are dropped, leaving the bare variant name.
std::string StructuredForm::str() const {
  if (fields_.empty()) return name_;
  return name_ + " { " + fields_ + " }";
}

std::string tuple_form(std::string_view name, std::string_view inner) {
  std::string out(name);
  out += '(';
  out += inner;
  out += ')';
  return out;
}

// Unlike optional_text, this does not quote: the caller passes text that is already structured.
std::string optional_form(const std::optional<std::string>& inner_structured) {
  return inner_structured ? tuple_form("Some", *inner_structured) : std::string("None");
}

// The kind is a variant name and goes in unquoted through form(), while the message is free text
// and is quoted. Only the Os shape has a code.
std::string io_error_form(const platform::IoError& error) {
  if (error.form == platform::IoError::Form::Os) {
    return StructuredForm("Os")
        .number("code", error.code)
        .form("kind", platform::io_error_kind_name(error.kind))
        .text("message", error.message)
        .str();
  }
  return StructuredForm("Error")
      .form("kind", platform::io_error_kind_name(error.kind))
      .text("message", error.message)
      .str();
}

}  // namespace norvex::core
