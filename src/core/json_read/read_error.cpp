/*
 * Builds the text of JSON reading failures and pairs it with a place in the input. The small
 * builders each return one sentence or one "expected" phrase, and the describe_ functions supply
 * the "found" phrase that goes into invalid_type and invalid_value. Values come from a text
 * reader, a tape or a document value, and the three describe_value overloads word them alike by
 * sharing describe_number and describe_string. ReadContext::error_at turns the context's message
 * into a JsonReadError, and text() adds line and column when a position is held.
 */
#include "core/json_read/read_error.hpp"

#include <fmt/format.h>

#include "core/json_writer.hpp"

namespace norvex::core::json_read {

std::string JsonReadError::text() const {
  if (!position) return message;
  return fmt::format("{} at line {} column {}", message, position->line, position->column);
}

// A reader that has itself failed takes precedence: its syntax fault and the fault's position are
// reported and message_ is ignored. Otherwise the position is where the reader stands now, so
// whatever was consumed before this call moves the reported column.
JsonReadError ReadContext::error_at(const JsonTextReader& reader) const {
  if (reader.failed()) return JsonReadError{std::string(json_syntax_fault_message(reader.fault())), reader.fault_position()};
  return JsonReadError{message_, reader.current_position()};
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::uint64_t length, std::string_view expected) {
  return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view name) { return fmt::format("missing field `{}`", name); }

std::string duplicate_field(std::string_view name) { return fmt::format("duplicate field `{}`", name); }

std::string unknown_field(std::string_view name, std::span<const std::string_view> expected) {
  // An empty list would leave nothing after "expected", so a row without members gets wording of
  // its own.
  if (expected.empty()) return fmt::format("unknown field `{}`, there are no fields", name);
  return fmt::format("unknown field `{}`, expected {}", name, name_list(expected));
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  return fmt::format("unknown variant `{}`, expected {}", name, name_list(expected));
}

std::string untagged_mismatch(std::string_view type_name) {
  return fmt::format("data did not match any variant of untagged enum {}", type_name);
}

// One name gives `a`, two give `a` or `b`, three give one of `a`, `b`, `c`; no names give an empty
// text.
std::string name_list(std::span<const std::string_view> names) {
  std::string out;
  if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  if (names.size() > 2) out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

std::string struct_expected(std::string_view type_name) { return fmt::format("struct {}", type_name); }

std::string struct_with_elements(std::string_view type_name, std::size_t members) {
  return fmt::format("struct {} with {} element{}", type_name, members, members == 1 ? "" : "s");
}

std::string elements_in_sequence(std::size_t members) {
  return fmt::format("{} element{} in sequence", members, members == 1 ? "" : "s");
}

namespace {

// A double as the failures show it: its shortest digits written out in full, ".0" after a whole
// number.
std::string describe_float(double value) {
  // The exponent is the power of ten of the first digit. With digits "15", exponent -3 gives
  // 0.0015, 0 gives 1.5, 1 gives 15.0 and 3 gives 1500.0.
  const ShortestDigits d = shortest_double_digits(value);
  std::string out = d.negative ? "-" : "";
  const std::string_view digits = d.view();
  const int k = static_cast<int>(digits.size());
  if (d.exponent < 0) {
    out += "0.";
    // The first digit stands -exponent places after the point, so one zero fewer precedes it: none
    // for -1, two for -3.
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out += digits;
  } else if (d.exponent + 1 >= k) {
    out += digits;
    out.append(static_cast<std::size_t>(d.exponent + 1 - k), '0');
    out += ".0";
  } else {
    // Here exponent + 1 is at least 1 and below the digit count, so both sides of the point get at
    // least one digit.
    out += digits.substr(0, static_cast<std::size_t>(d.exponent) + 1);
    out += '.';
    out += digits.substr(static_cast<std::size_t>(d.exponent) + 1);
  }
  return out;
}

std::string describe_string(std::string_view text) {
  std::string out = "string ";
  JsonStringSink sink(out);
  // The JSON writer adds the quotes and escapes, so a quote or line break inside the text appears
  // escaped in the message.
  write_json_string(sink, text);
  return out;
}

}  // namespace

std::string describe_number(const JsonNumber& number) {
  if (number.kind() == JsonNumber::Kind::Float) return fmt::format("floating point `{}`", describe_float(number.float_value()));
  return fmt::format("integer `{}`", json_number_text(number).view());
}

// Scalars are consumed from the reader, while an array or object is only peeked at and its
// contents stay unread. An empty result means the kind, number or string could not be read.
std::string describe_value(JsonTextReader& reader) {
  JsonValueKind kind;
  if (!reader.peek_kind(kind)) return "";
  switch (kind) {
    case JsonValueKind::Null: reader.read_null(); return "null";
    case JsonValueKind::Boolean: {
      bool b = false;
      reader.read_bool(b);
      return b ? "boolean `true`" : "boolean `false`";
    }
    case JsonValueKind::Number: {
      JsonNumber n;
      if (!reader.read_number(n)) return "";
      return describe_number(n);
    }
    case JsonValueKind::String: {
      std::string_view s;
      if (!reader.read_string(s)) return "";
      return describe_string(s);
    }
    case JsonValueKind::Array: return "sequence";
    case JsonValueKind::Object: return "map";
  }
  return "";
}

std::string describe_value(JsonTapeValue value) {
  switch (value.kind()) {
    case JsonTapeKind::Null: return "null";
    case JsonTapeKind::False: return "boolean `false`";
    case JsonTapeKind::True: return "boolean `true`";
    case JsonTapeKind::Unsigned:
    case JsonTapeKind::Signed:
    // All three numeric kinds go through JsonNumber, so the integer or floating point wording is
    // decided in describe_number alone.
    case JsonTapeKind::Float: return describe_number(value.as_number());
    case JsonTapeKind::String: return describe_string(value.as_string());
    case JsonTapeKind::Array: return "sequence";
    case JsonTapeKind::Object: return "map";
  }
  return "";
}

std::string describe_value(const JsonValue& value) {
  if (value.is_null()) return "null";
  if (value.is_bool()) return value.as_bool() ? "boolean `true`" : "boolean `false`";
  if (value.is_number()) return describe_number(value.as_number());
  if (value.is_string()) return describe_string(value.as_string());
  if (value.is_array()) return "sequence";
  // An object is the one kind left after the tests above, so it needs no test.
  return "map";
}

}  // namespace norvex::core::json_read
