#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json_number.hpp"
#include "core/json_syntax_error.hpp"

namespace norvex::core {

// A JSON value whose objects keep their members in the order they were read or added.
// Numbers keep their form (JsonNumber): integers keep every digit, and a value read and written
// again gives the same numbers.
class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<std::string, JsonValue>>;

  JsonValue() = default;  // null
  static JsonValue boolean(bool b);
  static JsonValue number(JsonNumber n);
  static JsonValue integer(std::int64_t n) { return number(JsonNumber::from_signed(n)); }
  static JsonValue unsigned_integer(std::uint64_t n) { return number(JsonNumber::from_unsigned(n)); }
  // A double that is not finite has no JSON form and becomes null.
  static JsonValue floating(double n);
  static JsonValue string(std::string s);
  static JsonValue array(Array items = {});
  static JsonValue object(Object members = {});

  bool is_null() const { return std::holds_alternative<std::monostate>(value_); }
  bool is_bool() const { return std::holds_alternative<bool>(value_); }
  bool is_number() const { return std::holds_alternative<JsonNumber>(value_); }
  bool is_string() const { return std::holds_alternative<std::string>(value_); }
  bool is_array() const { return std::holds_alternative<Array>(value_); }
  bool is_object() const { return std::holds_alternative<Object>(value_); }

  bool as_bool() const { return std::get<bool>(value_); }
  const JsonNumber& as_number() const { return std::get<JsonNumber>(value_); }
  const std::string& as_string() const { return std::get<std::string>(value_); }
  // The text of a string value moved out, the value left holding the empty text: for a value
  // built only to be read once before its texts go into rows of their own.
  std::string take_string() { return std::exchange(std::get<std::string>(value_), std::string()); }
  const Array& as_array() const { return std::get<Array>(value_); }
  Array& as_array() { return std::get<Array>(value_); }
  const Object& as_object() const { return std::get<Object>(value_); }
  Object& as_object() { return std::get<Object>(value_); }

  // The integer when the number is one that fits; the double of any number.
  std::optional<std::int64_t> as_i64() const;
  std::optional<std::uint64_t> as_u64() const;
  std::optional<double> as_double() const;

  // The first member of that name in an object; nullptr when absent or not an object.
  const JsonValue* find(std::string_view key) const;
  // Puts a member into an object: a name already present keeps its place and takes the new
  // value; a new name is appended.
  void set_member(std::string_view name, JsonValue value);

  bool operator==(const JsonValue& other) const;

 private:
  std::variant<std::monostate, bool, JsonNumber, std::string, Array, Object> value_;
};

// Strict reading: UTF-8 only (a byte-order mark is refused), exactly one value with only
// white space around it, no comments, no trailing commas, finite numbers only, at most 127
// arrays and objects open at once.
std::expected<JsonValue, JsonSyntaxError> parse_json_strict(std::string_view text);

class JsonTextReader;
// The error strict reading gives for a reader's fault, for callers that walk a text with the
// reader themselves under the same rules (the byte-order mark is theirs to refuse).
JsonSyntaxError json_syntax_error_of(const JsonTextReader& reader);
// The error strict reading gives for a text that begins with a byte-order mark.
JsonSyntaxError json_byte_order_mark_error();

// Appends a JSON string literal with the standard escapes.
void append_json_string(std::string& out, std::string_view utf8);
// Compact JSON: no white space between tokens.
std::string write_json_compact(const JsonValue& value);
// Pretty JSON: one member or item per line, two spaces of indentation per level, ": " after
// each key, empty arrays and objects as [] and {}; no newline at the end.
std::string write_json_pretty(const JsonValue& value);

}  // namespace norvex::core
