#pragma once

// The one reader of JSON text. It pulls one token at a time, so that a caller builds its own
// value (a tree, a compact tape, a typed row) in one pass without an intermediate document, and
// it reports the first fault with the byte at which it was noticed. Every method returns false
// once a fault is recorded; the fault stays until the reader is dropped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json_number.hpp"
#include "core/json_string_decoder.hpp"

namespace norvex::core {

enum class JsonSyntaxFault : std::uint8_t {
  EofWhileParsingList,
  EofWhileParsingObject,
  EofWhileParsingString,
  EofWhileParsingValue,
  ExpectedColon,
  ExpectedListCommaOrEnd,
  ExpectedObjectCommaOrEnd,
  ExpectedIdent,
  ExpectedValue,
  InvalidEscape,
  InvalidNumber,
  LeadingZero,  // a 0 followed by another digit; read as an invalid number
  NumberOutOfRange,
  InvalidUnicodeCodePoint,
  ControlCharacter,
  KeyMustBeAString,
  LoneLeadingSurrogate,
  TrailingComma,
  TrailingCharacters,
  UnexpectedEndOfHexEscape,
  RecursionLimitExceeded,
};

// "EOF while parsing a list", "expected `,` or `]`", "recursion limit exceeded" and so on.
std::string_view json_syntax_fault_message(JsonSyntaxFault fault);

// A place in a text: the line is one more than the line feeds before the byte, the column the
// number of bytes from the start of its line up to and including it, both from 1. The place of
// "no byte yet" (an empty text) is line 1, column 0.
struct JsonTextPosition {
  std::size_t line = 1;
  std::size_t column = 0;
  bool operator==(const JsonTextPosition&) const = default;
};
// The place of the byte at `offset`; an offset past the end stands for the last byte.
JsonTextPosition json_text_position(std::string_view text, std::size_t offset);

enum class JsonValueKind : std::uint8_t { Null, Boolean, Number, String, Array, Object };

class JsonTextReader {
 public:
  // Nesting allowance: each array or object opened uses one level and opening one when a single
  // level is left fails, so the default lets 127 be open at once.
  static constexpr std::size_t kDefaultNestingAllowance = 128;

  struct Options {
    std::size_t nesting_allowance = kDefaultNestingAllowance;
    // A number beyond the range of a double fails with "number out of range"; without the check
    // it is read as an infinity and the caller judges it.
    bool refuse_out_of_range_numbers = true;
    // Raw string bytes are checked as UTF-8; a caller that checked its whole input turns it off.
    bool check_utf8 = true;
  };

  explicit JsonTextReader(std::string_view text) : JsonTextReader(text, Options{}) {}
  JsonTextReader(std::string_view text, Options options);
  JsonTextReader(const JsonTextReader&) = delete;
  JsonTextReader& operator=(const JsonTextReader&) = delete;

  std::string_view text() const { return text_; }
  // The number of bytes taken so far.
  std::size_t offset() const { return pos_; }

  // After white space: the next byte, or -1 at the end of the text.
  int peek();
  // The kind of value the next byte begins, when it begins one.
  bool peek_kind(JsonValueKind& kind);

  // Each reads one value of its kind after white space; a value of another kind is a fault of
  // the caller's choosing, so these are called only after peek_kind.
  bool read_null();
  bool read_bool(bool& value);
  bool read_number(JsonNumber& number);
  // The text of a number with neither fraction nor exponent (its digits were all read), for
  // callers that tell integers from other numbers by how they were written.
  bool last_number_was_integer() const { return last_number_integer_; }
  // A view of the decoded string, valid until the next string or key is read.
  bool read_string(std::string_view& value);
  // Appends the decoded string.
  bool read_string_into(std::string& out);

  // Arrays: begin_array takes the "[", next_element tells whether an element follows (it takes
  // the comma before every element but the first) and takes the "]" after the last.
  bool begin_array();
  bool next_element(bool& first, bool& has_element);
  // After a fixed number of elements were read: the "]" must follow ("trailing characters", or
  // "trailing comma" for a comma just before the bracket).
  bool end_array_exact();
  // Objects: next_key reads the name of the next member and the colon after it, or takes the
  // "}" when none is left. The name is a view valid until the next key is read.
  bool begin_object();
  bool next_key(bool& first, std::string_view& key, bool& has_member);

  // For readers with a grammar of their own over the same tokens: take one expected byte after
  // white space, see the text not yet read, or take a whole string token (its quotation marks
  // included, a backslash escaping the byte after it) without decoding it; an unterminated
  // token is "EOF while parsing a string".
  bool take(char c);
  std::string_view rest() const { return text_.substr(pos_); }
  bool read_string_token(std::string_view& token);

  // Reads and drops one whole value.
  bool skip_value();
  // Only white space may be left.
  bool finish();

  // A fault of the caller's at the current place (for a value of the wrong kind and the like).
  bool fail(JsonSyntaxFault fault);
  // A fault at the next byte after white space (the end of the text when none is left).
  bool fail_next(JsonSyntaxFault fault);
  bool failed() const { return failed_; }
  JsonSyntaxFault fault() const { return fault_; }
  std::size_t fault_offset() const { return fault_offset_; }
  JsonTextPosition fault_position() const { return json_text_position(text_, fault_offset_); }
  // The place of the last byte taken: where an error found after a value is reported.
  JsonTextPosition current_position() const;

 private:
  void skip_space();
  bool fail_at(JsonSyntaxFault fault, std::size_t offset);
  bool fail_string(const JsonStringFaultAt& fault);
  bool read_literal(std::string_view rest);
  bool read_string_at(std::string* out, std::string_view* view, std::string& scratch);
  bool open_level();
  void close_level() { ++remaining_levels_; }

  std::string_view text_;
  Options options_;
  std::size_t pos_ = 0;
  std::size_t remaining_levels_;
  bool failed_ = false;
  bool last_number_integer_ = false;
  JsonSyntaxFault fault_ = JsonSyntaxFault::ExpectedValue;
  std::size_t fault_offset_ = 0;
  std::string value_scratch_;
  std::string key_scratch_;
};

}  // namespace norvex::core
