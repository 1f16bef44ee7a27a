#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace norvex::sch::json {

// The JSON name that stands for a record kind, by RECORD number ("Power Port" for the
// cross-sheet connector as well). Numbers without a kind give an empty text.
std::string_view interop_record_kind_name(std::uint32_t record_number);

// Why a field text cannot become a JSON value; the caller wraps the reason in its error.
struct FieldValueRefusal {
  std::string reason;  // "integer {} exceeds signed i64" or "non-finite float {}"
};

// What one record field text becomes in JSON: T and F are booleans, decimal integers are
// integers (leading zeros keep a text a string unless floats are inferred), and with
// infer_floats other decimal texts become doubles; everything else stays a string.
struct InteropFieldScalar {
  enum class Kind { Boolean, Integer, Double, Text };
  Kind kind = Kind::Text;
  bool boolean = false;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view text;  // the field text itself, for Text; for Integer, when it is the number's JSON text
};
std::expected<InteropFieldScalar, FieldValueRefusal> interop_field_scalar(std::string_view text, bool infer_floats);
std::expected<core::JsonValue, FieldValueRefusal> interop_field_text_value(std::string_view text, bool infer_floats);

// Whether a SchLib field key keeps its text as a string in the interop JSON.
bool is_schlib_text_key(std::string_view key);

}  // namespace norvex::sch::json
