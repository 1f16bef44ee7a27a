/*
 * Reads JSON text by moving one offset, pos_, forward over a view of the input. The caller looks
 * at the next byte with peek_kind, then calls the matching read or begin method; arrays and
 * objects are walked by repeated next_element or next_key calls, which also take the closing
 * bracket and give its nesting level back. Faults go through fail_at, which keeps the first one
 * and returns false, so a failure passes straight up the call chain. Strings come back as views of
 * the input or of a scratch buffer, with separate buffers for keys and values.
 */
#include "core/json_text_reader.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/unicode_text.hpp"

namespace norvex::core {

std::string_view json_syntax_fault_message(JsonSyntaxFault fault) {
  switch (fault) {
    case JsonSyntaxFault::EofWhileParsingList: return "EOF while parsing a list";
    case JsonSyntaxFault::EofWhileParsingObject: return "EOF while parsing an object";
    case JsonSyntaxFault::EofWhileParsingString: return "EOF while parsing a string";
    case JsonSyntaxFault::EofWhileParsingValue: return "EOF while parsing a value";
    case JsonSyntaxFault::ExpectedColon: return "expected `:`";
    case JsonSyntaxFault::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case JsonSyntaxFault::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case JsonSyntaxFault::ExpectedIdent: return "expected ident";
    case JsonSyntaxFault::ExpectedValue: return "expected value";
    case JsonSyntaxFault::InvalidEscape: return "invalid escape";
    case JsonSyntaxFault::InvalidNumber:
    // A leading zero has its own enumerator but shares the wording of other malformed numbers.
    case JsonSyntaxFault::LeadingZero: return "invalid number";
    case JsonSyntaxFault::NumberOutOfRange: return "number out of range";
    case JsonSyntaxFault::InvalidUnicodeCodePoint: return "invalid unicode code point";
    case JsonSyntaxFault::ControlCharacter: return "control character (\\u0000-\\u001F) found while parsing a string";
    case JsonSyntaxFault::KeyMustBeAString: return "key must be a string";
    case JsonSyntaxFault::LoneLeadingSurrogate: return "lone leading surrogate in hex escape";
    case JsonSyntaxFault::TrailingComma: return "trailing comma";
    case JsonSyntaxFault::TrailingCharacters: return "trailing characters";
    case JsonSyntaxFault::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case JsonSyntaxFault::RecursionLimitExceeded: return "recursion limit exceeded";
  }
  return "expected value";
}

JsonTextPosition json_text_position(std::string_view text, std::size_t offset) {
  if (text.empty()) return {};
  // Faults at the end of the text carry an offset equal to its size. For "[1," that is 3, which
  // becomes 2 and is shown as column 3.
  if (offset >= text.size()) offset = text.size() - 1;
  JsonTextPosition position;
  std::size_t line_start = 0;
  // Stops before the offset, so a line feed standing at the offset still belongs to the line it
  // ends.
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++position.line;
      line_start = i + 1;
    }
  }
  position.column = offset - line_start + 1;
  return position;
}

// Only a view of the text is kept, so the text must outlive the reader and the views it hands out.
JsonTextReader::JsonTextReader(std::string_view text, Options options)
    : text_(text), options_(options), remaining_levels_(options.nesting_allowance) {}

JsonTextPosition JsonTextReader::current_position() const {
  if (pos_ == 0) return {};
  return json_text_position(text_, pos_ - 1);
}

void JsonTextReader::skip_space() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
    ++pos_;
  }
}

// Moves pos_ over white space but does not take the byte returned, so calling it again gives the
// same answer.
int JsonTextReader::peek() {
  skip_space();
  // The cast keeps byte 0xFF at 255; as a signed char it would be -1 and look like the end of the
  // text.
  return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1;
}

// Judges by the first byte alone: "nul1" counts as Null here and fails later in read_literal.
bool JsonTextReader::peek_kind(JsonValueKind& kind) {
  if (failed_) return false;
  switch (peek()) {
    case -1: return fail_at(JsonSyntaxFault::EofWhileParsingValue, pos_);
    case 'n': kind = JsonValueKind::Null; return true;
    case 't':
    case 'f': kind = JsonValueKind::Boolean; return true;
    case '"': kind = JsonValueKind::String; return true;
    case '[': kind = JsonValueKind::Array; return true;
    case '{': kind = JsonValueKind::Object; return true;
    default:
      // Indexing is in range because peek() has just returned something other than -1 and left
      // pos_ on that byte.
      if (text_[pos_] == '-' || is_ascii_digit(text_[pos_])) {
        kind = JsonValueKind::Number;
        return true;
      }
      return fail_at(JsonSyntaxFault::ExpectedValue, pos_);
  }
}

bool JsonTextReader::fail_at(JsonSyntaxFault fault, std::size_t offset) {
  // Later faults are ignored, so the report names the place where reading first went wrong and not
  // a consequence of it.
  if (!failed_) {
    failed_ = true;
    fault_ = fault;
    fault_offset_ = offset;
  }
  return false;
}

// Blames the last byte taken, which suits a complaint about a value that was already read.
bool JsonTextReader::fail(JsonSyntaxFault fault) { return fail_at(fault, pos_ == 0 ? 0 : pos_ - 1); }

bool JsonTextReader::fail_next(JsonSyntaxFault fault) {
  skip_space();
  return fail_at(fault, pos_);
}

// Translates the decoder's fault into the reader's own kind.
bool JsonTextReader::fail_string(const JsonStringFaultAt& fault) {
  JsonSyntaxFault kind = JsonSyntaxFault::InvalidEscape;
  switch (fault.fault) {
    case JsonStringFault::ControlCharacter: kind = JsonSyntaxFault::ControlCharacter; break;
    case JsonStringFault::InvalidEscape: kind = JsonSyntaxFault::InvalidEscape; break;
    case JsonStringFault::LoneLeadingSurrogate: kind = JsonSyntaxFault::LoneLeadingSurrogate; break;
    case JsonStringFault::UnexpectedEndOfHexEscape: kind = JsonSyntaxFault::UnexpectedEndOfHexEscape; break;
    case JsonStringFault::EofWhileParsingString: kind = JsonSyntaxFault::EofWhileParsingString; break;
    case JsonStringFault::InvalidUnicodeCodePoint: kind = JsonSyntaxFault::InvalidUnicodeCodePoint; break;
  }
  // Leaves pos_ just past the faulty byte, so that current_position() and fault_position() name
  // the same place.
  pos_ = fault.offset + 1;
  return fail_at(kind, fault.offset);
}

// The rest of a literal whose first letter was seen: a misspelt one is "expected ident".
bool JsonTextReader::read_literal(std::string_view rest) {
  ++pos_;
  for (char expected : rest) {
    // A text that stops short, such as "tru", is told apart from one with a wrong byte, such as
    // "nul1". What follows a complete literal is not looked at here: the x in "nullx" is left for
    // the next read to refuse.
    if (pos_ >= text_.size()) return fail_at(JsonSyntaxFault::EofWhileParsingValue, pos_);
    if (text_[pos_] != expected) return fail_at(JsonSyntaxFault::ExpectedIdent, pos_);
    ++pos_;
  }
  return true;
}

bool JsonTextReader::read_null() {
  if (failed_) return false;
  skip_space();
  return read_literal("ull");
}

bool JsonTextReader::read_bool(bool& value) {
  if (failed_) return false;
  skip_space();
  // Relies on peek_kind having seen a t or an f, since whatever is not a t is read as "false".
  value = text_[pos_] == 't';
  return read_literal(value ? "rue" : "alse");
}

namespace {

// The decimal exponent of the first significant digit of a number whose conversion ran out of
// range: above zero it was too large for a double, otherwise too small.
long long decimal_magnitude(std::string_view integer_digits, std::string_view fraction_digits, long long exponent) {
  const std::size_t first = integer_digits.find_first_not_of('0');
  // For 12e400 the first significant digit is at index 0 of two, so the result is 2 - 0 - 1 + 400
  // = 401.
  if (first != std::string_view::npos) return static_cast<long long>(integer_digits.size() - first - 1) + exponent;
  const std::size_t in_fraction = fraction_digits.find_first_not_of('0');
  // Without a significant digit the number is zero, so the answer is put far on the too-small
  // side.
  if (in_fraction == std::string_view::npos) return std::numeric_limits<long long>::min() / 2;
  // For 0.001 two zeros come before the digit, which gives 0 - 2 - 1 = -3.
  return exponent - static_cast<long long>(in_fraction) - 1;
}

}  // namespace

// Checks the JSON grammar by hand while adding up the integer digits, then picks the form:
// unsigned, signed or double. The conversion to double runs over the same bytes again, and only
// for numbers that neither integer form can hold.
bool JsonTextReader::read_number(JsonNumber& number) {
  if (failed_) return false;
  skip_space();
  const std::size_t start = pos_;
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ >= text_.size()) return fail_at(JsonSyntaxFault::EofWhileParsingValue, pos_);
  if (!is_ascii_digit(text_[pos_])) return fail_at(JsonSyntaxFault::InvalidNumber, pos_);
  const std::size_t integer_start = pos_;
  std::uint64_t magnitude = 0;
  bool fits = true;
  if (text_[pos_] == '0') {
    ++pos_;
    if (pos_ < text_.size() && is_ascii_digit(text_[pos_])) return fail_at(JsonSyntaxFault::LeadingZero, pos_);
  } else {
    while (pos_ < text_.size() && is_ascii_digit(text_[pos_])) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      // Tests before multiplying, so that magnitude cannot wrap. At 1844674407370955161 a further
      // 5 still fits and gives the 64-bit maximum, while a further 6 does not. The digits after
      // that are still consumed, because the number is then read as a double.
      if (fits && magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) fits = false;
      if (fits) magnitude = magnitude * 10 + digit;
      ++pos_;
    }
  }
  const std::string_view integer_digits = text_.substr(integer_start, pos_ - integer_start);
  std::string_view fraction_digits;
  bool integer = true;
  // At least one digit after the point and after the exponent mark.
  const auto digits = [&](std::string_view& run) {
    const std::size_t from = pos_;
    while (pos_ < text_.size() && is_ascii_digit(text_[pos_])) ++pos_;
    run = text_.substr(from, pos_ - from);
    if (!run.empty()) return true;
    return fail_at(pos_ >= text_.size() ? JsonSyntaxFault::EofWhileParsingValue : JsonSyntaxFault::InvalidNumber,
                   pos_);
  };
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    integer = false;
    if (!digits(fraction_digits)) return false;
  }
  long long exponent = 0;
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    integer = false;
    bool negative_exponent = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) negative_exponent = text_[pos_++] == '-';
    std::string_view exponent_digits;
    if (!digits(exponent_digits)) return false;
    for (char c : exponent_digits) {
      // The exponent stops growing once it reaches a thousand million, so a long run of digits
      // cannot overflow it. It only serves decimal_magnitude; the value itself comes from
      // from_chars.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
    }
    if (negative_exponent) exponent = -exponent;
  }
  // Records how the number was written, not how it is stored: 18446744073709551616 and -0 count as
  // integers here although both become doubles.
  last_number_integer_ = integer;
  if (integer && fits) {
    if (!negative) {
      number = JsonNumber::from_unsigned(magnitude);
      return true;
    }
    // -0 and magnitudes beyond the signed range are read as doubles.
    if (magnitude != 0 && magnitude <= std::uint64_t{1} << 63) {
      // Negating while still unsigned also handles a magnitude of 2^63, whose positive counterpart
      // does not exist in int64_t.
      number = JsonNumber::from_signed(static_cast<std::int64_t>(0 - magnitude));
      return true;
    }
  }
  double value = 0;
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  // On a range error from_chars leaves value untouched and does not say whether the number was too
  // large or too small, hence the digits are examined below.
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && !std::isfinite(value))) {
    if (decimal_magnitude(integer_digits, fraction_digits, exponent) > 0) {
      // pos_ is already past the number, so the fault names its last byte: column 6 in "[1e400]".
      if (options_.refuse_out_of_range_numbers) return fail_at(JsonSyntaxFault::NumberOutOfRange, pos_ - 1);
      value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    } else {
      // Underflow is not a fault: 1e-400 becomes zero, and a minus sign is kept as -0.0.
      value = negative ? -0.0 : 0.0;
    }
  } else if (ec != std::errc() || end != last) {
    return fail_at(JsonSyntaxFault::InvalidNumber, pos_ - 1);
  }
  number = JsonNumber::from_float(value);
  return true;
}

// Expects pos_ on the opening quotation mark. The callers pass either out, to append to, or view,
// to be pointed at the result; scratch is used only when a string must be decoded and no out was
// given.
bool JsonTextReader::read_string_at(std::string* out, std::string_view* view, std::string& scratch) {
  ++pos_;  // the opening quotation mark
  const std::size_t start = pos_;
  const std::size_t run = json_plain_run_length(text_, start);
  // The plain run stops at a quotation mark, a backslash, a control byte or the end; only the
  // first of these means the string is complete as it stands.
  if (start + run < text_.size() && text_[start + run] == '"') {
    // Most strings need no decoding and are taken where they stand; bytes beyond ASCII are
    // checked without being copied.
    if (options_.check_utf8 && !is_ascii_text(text_.substr(start, run))) {
      // With no target the decoder only validates, so the string can still be taken as a view.
      auto checked = decode_json_string(text_, start, nullptr, true);
      if (!checked) return fail_string(checked.error());
    }
    pos_ = start + run + 1;
    if (view) *view = text_.substr(start, run);
    if (out) out->append(text_.substr(start, run));
    return true;
  }
  std::string* target = out;
  if (!target) {
    scratch.clear();
    target = &scratch;
  }
  // A caller's out may already hold text, so the view has to start where this string was appended.
  const std::size_t before = target->size();
  auto end = decode_json_string(text_, start, target, options_.check_utf8);
  if (!end) return fail_string(end.error());
  pos_ = *end + 1;
  if (view) *view = std::string_view(*target).substr(before);
  return true;
}

bool JsonTextReader::read_string(std::string_view& value) {
  if (failed_) return false;
  skip_space();
  // Keys are decoded into another buffer, so a member's name stays readable while its string value
  // is read.
  return read_string_at(nullptr, &value, value_scratch_);
}

bool JsonTextReader::read_string_into(std::string& out) {
  if (failed_) return false;
  skip_space();
  return read_string_at(&out, nullptr, value_scratch_);
}

bool JsonTextReader::open_level() {
  // With an allowance of 128, the first 127 openings leave one level, and the next one brings the
  // count to zero and fails. The level is then put back, and pos_ stays on the bracket that is
  // blamed.
  if (--remaining_levels_ == 0) {
    ++remaining_levels_;
    return fail_at(JsonSyntaxFault::RecursionLimitExceeded, pos_);
  }
  // Takes the bracket without checking it; the caller must have seen it through peek_kind.
  ++pos_;
  return true;
}

bool JsonTextReader::begin_array() {
  if (failed_) return false;
  skip_space();
  return open_level();
}

// The caller starts first as true and passes the same variable for the whole array. On a fault
// has_element keeps its old value, so the return value must be tested before it.
bool JsonTextReader::next_element(bool& first, bool& has_element) {
  if (failed_) return false;
  const int c = peek();
  if (c == ']') {
    ++pos_;
    close_level();
    has_element = false;
    return true;
  }
  if (c == -1) return fail_at(JsonSyntaxFault::EofWhileParsingList, pos_);
  // No comma is expected before the first element. In "[,1]" the comma is therefore left in place
  // and refused by the read of the element.
  if (first) {
    first = false;
    has_element = true;
    return true;
  }
  if (c != ',') return fail_at(JsonSyntaxFault::ExpectedListCommaOrEnd, pos_);
  ++pos_;
  const int after = peek();
  // Checked at once, because otherwise the next call would take the bracket as a proper end.
  if (after == ']') return fail_at(JsonSyntaxFault::TrailingComma, pos_);
  if (after == -1) return fail_at(JsonSyntaxFault::EofWhileParsingValue, pos_);
  has_element = true;
  return true;
}

bool JsonTextReader::end_array_exact() {
  if (failed_) return false;
  const int c = peek();
  if (c == ']') {
    ++pos_;
    close_level();
    return true;
  }
  if (c == -1) return fail_at(JsonSyntaxFault::EofWhileParsingList, pos_);
  if (c == ',') {
    ++pos_;
    if (peek() == ']') return fail_at(JsonSyntaxFault::TrailingComma, pos_);
  }
  // With one element expected, "[1,2]" ends up here after the comma is taken, so the fault names
  // the 2.
  return fail_at(JsonSyntaxFault::TrailingCharacters, pos_);
}

bool JsonTextReader::begin_object() {
  if (failed_) return false;
  skip_space();
  return open_level();
}

bool JsonTextReader::next_key(bool& first, std::string_view& key, bool& has_member) {
  if (failed_) return false;
  int c = peek();
  if (c == '}') {
    ++pos_;
    close_level();
    has_member = false;
    return true;
  }
  if (c == -1) return fail_at(JsonSyntaxFault::EofWhileParsingObject, pos_);
  if (first) {
    first = false;
  } else {
    if (c != ',') return fail_at(JsonSyntaxFault::ExpectedObjectCommaOrEnd, pos_);
    ++pos_;
    c = peek();
  }
  // An empty object returned above, so a closing brace or the end of the text can only be met here
  // after a comma.
  if (c == '}') return fail_at(JsonSyntaxFault::TrailingComma, pos_);
  if (c == -1) return fail_at(JsonSyntaxFault::EofWhileParsingValue, pos_);
  if (c != '"') return fail_at(JsonSyntaxFault::KeyMustBeAString, pos_);
  // The key's view may point into key_scratch_, so reading the keys of a nested object can
  // overwrite the outer name; copy it first if it is needed afterwards.
  if (!read_string_at(nullptr, &key, key_scratch_)) return false;
  const int colon = peek();
  if (colon == -1) return fail_at(JsonSyntaxFault::EofWhileParsingObject, pos_);
  if (colon != ':') return fail_at(JsonSyntaxFault::ExpectedColon, pos_);
  ++pos_;
  has_member = true;
  return true;
}

// A mismatch records no fault and takes nothing but white space, so the caller may try another
// byte.
bool JsonTextReader::take(char c) {
  if (failed_ || peek() != static_cast<unsigned char>(c)) return false;
  ++pos_;
  return true;
}

bool JsonTextReader::read_string_token(std::string_view& token) {
  if (failed_) return false;
  skip_space();
  std::size_t end = pos_ + 1;
  for (;;) {
    while (end < text_.size() && text_[end] != '"' && text_[end] != '\\') ++end;
    if (end >= text_.size()) return fail_at(JsonSyntaxFault::EofWhileParsingString, text_.size());
    if (text_[end] == '"') break;
    // Stepping over both bytes keeps an escaped quotation mark from ending the token: "a\"b" is
    // taken whole, six bytes long. A backslash at the very end moves past the text and is caught
    // by the next check.
    end += 2;  // a backslash and the byte it escapes
    if (end > text_.size()) return fail_at(JsonSyntaxFault::EofWhileParsingString, text_.size());
  }
  token = text_.substr(pos_, end + 1 - pos_);
  pos_ = end + 1;
  return true;
}

// Uses the ordinary read methods, so a dropped value must satisfy the same rules as a kept one. It
// calls itself for nested values, and open_level bounds that depth.
bool JsonTextReader::skip_value() {
  JsonValueKind kind;
  if (!peek_kind(kind)) return false;
  switch (kind) {
    case JsonValueKind::Null: return read_null();
    case JsonValueKind::Boolean: {
      bool ignored = false;
      return read_bool(ignored);
    }
    case JsonValueKind::Number: {
      JsonNumber ignored;
      return read_number(ignored);
    }
    case JsonValueKind::String: {
      std::string_view ignored;
      return read_string(ignored);
    }
    case JsonValueKind::Array: {
      if (!begin_array()) return false;
      bool first = true;
      bool has = false;
      while (next_element(first, has) && has) {
        if (!skip_value()) return false;
      }
      // The loop ends both at the closing bracket and on a fault; failed_ tells which it was.
      return !failed_;
    }
    case JsonValueKind::Object: {
      if (!begin_object()) return false;
      bool first = true;
      bool has = false;
      std::string_view key;
      while (next_key(first, key, has) && has) {
        if (!skip_value()) return false;
      }
      return !failed_;
    }
  }
  return false;
}

bool JsonTextReader::finish() {
  if (failed_) return false;
  if (peek() != -1) return fail_at(JsonSyntaxFault::TrailingCharacters, pos_);
  return true;
}

}  // namespace norvex::core
