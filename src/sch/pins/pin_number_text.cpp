/*
 * Turns propagation delays into their stored text and back. Formatting lets fmt produce the digits
 * and then rewrites the exponent; parsing checks the shape of the text itself and hands strtod
 * nothing but plain decimal numbers. Neither direction reports an error: text that does not fit
 * the shape reads as 0.
 */
#include "sch/pins/pin_number_text.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/unicode_text.hpp"

namespace norvex::sch {
namespace {

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string format_propagation_delay(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // fmt writes at least two exponent digits, so the exponent is taken apart and padded to three:
  // 1.5e-9 gives "1.500000E-09", split into "1.500000E", '-' and "09", and joined again as
  // "1.500000E-009".
  const std::string text = fmt::format("{:.6E}", value);
  const std::size_t e = text.find('E');
  std::string_view exponent = std::string_view(text).substr(e + 1);
  char sign = '+';
  if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
    sign = exponent.front();
    exponent.remove_prefix(1);
  }
  std::string out = text.substr(0, e + 1);
  out += sign;
  if (exponent.size() < 3) out.append(3 - exponent.size(), '0');
  out += exponent;
  return out;
}

double parse_propagation_delay(std::string_view text) {
  double sign = 1.0;
  std::string_view rest = text;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    if (rest.front() == '-') sign = -1.0;
    rest.remove_prefix(1);
  }
  if (core::ascii_equal_ignore_case(rest, "infinity")) return sign * std::numeric_limits<double>::infinity();
  // Compares the whole text, not `rest`, so a signed "-nan" is no NaN; it fails the digit check
  // below and reads as 0.
  if (core::ascii_equal_ignore_case(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  const std::size_t e = rest.find_first_of("eE");
  const std::string_view mantissa = rest.substr(0, e);
  const std::size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  // One empty side is fine ("5." is 5, ".5" is 0.5), but a lone "." or an empty text has no
  // digits.
  if (whole.empty() && fraction.empty()) return 0.0;
  if (!all_digits(whole) || !all_digits(fraction)) return 0.0;
  if (e != std::string_view::npos) {
    std::string_view exponent = rest.substr(e + 1);
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) exponent.remove_prefix(1);
    if (exponent.empty() || !all_digits(exponent)) return 0.0;
  }
  // The text is now digits, at most one point and an exponent: strtod reads it whole, going
  // to infinity or 0 beyond the range of a double.
  const std::string copy(rest);
  return sign * std::strtod(copy.c_str(), nullptr);
}

}  // namespace norvex::sch
