/*
 * Builds, queries and compares JSON trees, and connects them to the streaming reader and writer
 * that handle the text. Parsing refuses a byte-order mark, lets read_tree pull one value out of a
 * JsonTextReader, then asks the reader to confirm that nothing follows. On failure the reader
 * holds the fault and its position, which become the JsonSyntaxError, and the partly built tree is
 * dropped. Writing goes the other way, through a sink over a string, with compact and pretty
 * output differing only in the layout passed.
 */
#include "core/json.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/json_text_reader.hpp"
#include "core/json_writer.hpp"

namespace norvex::core {

JsonValue JsonValue::boolean(bool b) {
  JsonValue v;
  v.value_ = b;
  return v;
}
JsonValue JsonValue::number(JsonNumber n) {
  JsonValue v;
  v.value_ = n;
  return v;
}
JsonValue JsonValue::floating(double n) {
  if (!std::isfinite(n)) return JsonValue();
  return number(JsonNumber::from_float(n));
}
JsonValue JsonValue::string(std::string s) {
  JsonValue v;
  v.value_ = std::move(s);
  return v;
}
JsonValue JsonValue::array(Array items) {
  JsonValue v;
  v.value_ = std::move(items);
  return v;
}
JsonValue JsonValue::object(Object members) {
  JsonValue v;
  v.value_ = std::move(members);
  return v;
}

// A number held as Float gives nothing, even when its value is whole; there is no rounding or
// conversion from double.
std::optional<std::int64_t> JsonValue::as_i64() const {
  if (!is_number()) return std::nullopt;
  const JsonNumber& n = as_number();
  switch (n.kind()) {
    case JsonNumber::Kind::Unsigned:
      // Compared as unsigned before the cast: 9223372036854775807 passes, while
      // 9223372036854775808 would turn negative and is refused.
      if (n.unsigned_value() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(n.unsigned_value());
    case JsonNumber::Kind::Signed: return n.signed_value();
    case JsonNumber::Kind::Float: return std::nullopt;
  }
  return std::nullopt;
}

// Goes by the kind alone: a number held as Signed gives nullopt whatever its value.
std::optional<std::uint64_t> JsonValue::as_u64() const {
  if (!is_number() || as_number().kind() != JsonNumber::Kind::Unsigned) return std::nullopt;
  return as_number().unsigned_value();
}

// A double holds integers exactly up to 2^53, so larger ones can lose digits here; use as_i64 or
// as_u64 where they matter.
std::optional<double> JsonValue::as_double() const {
  if (!is_number()) return std::nullopt;
  return as_number().to_double();
}

// Searches from the front, so the cost grows with the number of members. The pointer leads into
// the object's vector and is no longer valid once a member is appended or the value is replaced.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& [k, v] : as_object()) {
    if (k == key) return &v;
  }
  return nullptr;
}

void JsonValue::set_member(std::string_view name, JsonValue value) {
  // Throws std::bad_variant_access when the value is not an object; a null value does not turn
  // into one.
  auto& members = as_object();
  for (auto& [key, existing] : members) {
    if (key == name) {
      // Stops at the first match, the same member find returns, so a later duplicate would keep
      // its old value.
      existing = std::move(value);
      return;
    }
  }
  members.emplace_back(std::string(name), std::move(value));
}

// Objects are vectors of pairs, so member order counts: {"a":1,"b":2} and {"b":2,"a":1} are not
// equal.
bool JsonValue::operator==(const JsonValue& other) const {
  return value_ == other.value_;
}

std::string JsonSyntaxError::message() const {
  return fmt::format("{} at line {} column {}", reason, line, column);
}

namespace {

// Builds the tree of one value from the reader; the reader's nesting allowance bounds the
// recursion.
bool read_tree(JsonTextReader& reader, JsonValue& out) {
  JsonValueKind kind;
  if (!reader.peek_kind(kind)) return false;
  switch (kind) {
    case JsonValueKind::Null: out = JsonValue(); return reader.read_null();
    case JsonValueKind::Boolean: {
      bool b = false;
      if (!reader.read_bool(b)) return false;
      out = JsonValue::boolean(b);
      return true;
    }
    case JsonValueKind::Number: {
      JsonNumber n;
      if (!reader.read_number(n)) return false;
      out = JsonValue::number(n);
      return true;
    }
    case JsonValueKind::String: {
      std::string s;
      if (!reader.read_string_into(s)) return false;
      out = JsonValue::string(std::move(s));
      return true;
    }
    case JsonValueKind::Array: {
      if (!reader.begin_array()) return false;
      JsonValue::Array items;
      bool first = true;
      bool has = false;
      while (reader.next_element(first, has) && has) {
        // The item is added as null and then filled in place. The reference stays valid during the
        // recursion because nested arrays grow vectors of their own.
        items.emplace_back();
        if (!read_tree(reader, items.back())) return false;
      }
      // The loop ends both at the closing bracket and on a fault; failed() tells the two apart, so
      // a broken array is not returned as a shorter one.
      if (reader.failed()) return false;
      out = JsonValue::array(std::move(items));
      return true;
    }
    case JsonValueKind::Object: {
      if (!reader.begin_object()) return false;
      JsonValue::Object members;
      bool first = true;
      bool has = false;
      std::string_view key;
      while (reader.next_key(first, key, has) && has) {
        // The key is a view handed out by the reader, so it is copied before the nested read moves
        // the reader on. Keys are appended without comparing them to earlier ones.
        members.emplace_back(std::string(key), JsonValue());
        if (!read_tree(reader, members.back().second)) return false;
      }
      if (reader.failed()) return false;
      out = JsonValue::object(std::move(members));
      return true;
    }
  }
  return false;
}

}  // namespace

// Meant for a reader that has already failed, since it turns the stored fault and position into
// the error.
JsonSyntaxError json_syntax_error_of(const JsonTextReader& reader) {
  const JsonTextPosition at = reader.fault_position();
  return JsonSyntaxError{std::string(json_syntax_fault_message(reader.fault())), at.line, at.column};
}

JsonSyntaxError json_byte_order_mark_error() { return JsonSyntaxError{"UTF-8 BOM is forbidden", 1, 1}; }

std::expected<JsonValue, JsonSyntaxError> parse_json_strict(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected(json_byte_order_mark_error());
  JsonTextReader reader(text);
  JsonValue value;
  // finish() runs only after a complete value. It is what refuses a text such as "1 2", where the
  // tree alone would read well.
  if (!read_tree(reader, value) || !reader.finish()) return std::unexpected(json_syntax_error_of(reader));
  return value;
}

// Adds to what out already holds, so callers can build a larger text piece by piece.
void append_json_string(std::string& out, std::string_view utf8) {
  JsonStringSink sink(out);
  write_json_string(sink, utf8);
}

std::string write_json_compact(const JsonValue& value) {
  std::string out;
  JsonStringSink sink(out);
  write_json_value(sink, value, JsonLayout::Compact);
  return out;
}

std::string write_json_pretty(const JsonValue& value) {
  std::string out;
  JsonStringSink sink(out);
  write_json_value(sink, value, JsonLayout::Pretty);
  return out;
}

}  // namespace norvex::core
