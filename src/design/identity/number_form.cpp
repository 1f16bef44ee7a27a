/*
 * Sorts a JSON number into one of three forms by its spelling and range, and builds a number value
 * from an unsigned integer.
 */
#include "design/identity/number_form.hpp"

#include <string>

namespace norvex::design::identity {

NumberForm number_form(const core::JsonValue& number) {
  NumberForm form;
  // The spelling decides first, so 1.0 and 1e3 become doubles though their values are whole.
  if (number.number_text().find_first_of(".eE") == std::string::npos) {
    if (const auto u = number.as_u64()) {
      form.unsigned_value = *u;
      return form;
    }
    if (const auto s = number.as_i64()) {
      form.kind = NumberForm::Kind::Signed;
      form.signed_value = *s;
      return form;
    }
  }
  form.kind = NumberForm::Kind::Float;
  form.float_value = number.as_double().value_or(0.0);
  return form;
}

core::JsonValue unsigned_number(std::uint64_t value) { return core::JsonValue::number_text(std::to_string(value)); }

}  // namespace norvex::design::identity
