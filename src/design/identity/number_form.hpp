#pragma once

#include <cstdint>

#include "core/json.hpp"

namespace norvex::design::identity {

// The form a JSON number holds: a non-negative integer, a negative integer or a finite double,
// as the reader classifies it (a fraction or an exponent, or an integer outside both ranges,
// makes a double).
struct NumberForm {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t unsigned_value = 0;
  std::int64_t signed_value = 0;
  double float_value = 0;
};
NumberForm number_form(const core::JsonValue& number);

// A number value holding a non-negative integer.
core::JsonValue unsigned_number(std::uint64_t value);

}  // namespace norvex::design::identity
