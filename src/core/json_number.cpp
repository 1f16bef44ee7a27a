#include "core/json_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace norvex::core {

double JsonNumber::to_double() const {
  switch (kind_) {
    case Kind::Unsigned: return static_cast<double>(bits_);
    case Kind::Signed: return static_cast<double>(signed_value());
    case Kind::Float: return float_value();
  }
  return 0;
}

JsonNumberText json_integer_text(std::int64_t value) {
  JsonNumberText text;
  const auto end = std::to_chars(text.buffer_, text.buffer_ + JsonNumberText::kCapacity, value).ptr;
  text.size_ = static_cast<std::uint8_t>(end - text.buffer_);
  return text;
}

JsonNumberText json_integer_text(std::uint64_t value) {
  JsonNumberText text;
  const auto end = std::to_chars(text.buffer_, text.buffer_ + JsonNumberText::kCapacity, value).ptr;
  text.size_ = static_cast<std::uint8_t>(end - text.buffer_);
  return text;
}

ShortestDigits shortest_double_digits(double value) {
  ShortestDigits out;
  out.negative = std::signbit(value);
  if (value == 0) {
    out.digits[0] = '0';
    out.count = 1;
    return out;
  }
  // The shortest round-trip form in scientific notation, d[.ddd]e[+-]x, taken apart.
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  const char* p = buffer;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') out.digits[out.count++] = *p;
  }
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  ++p;  // the 'e'
  const bool negative_exponent = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int exponent = 0;
  std::from_chars(p, end, exponent);
  out.exponent = negative_exponent ? -exponent : exponent;
  return out;
}

JsonNumberText json_double_text(double value) {
  JsonNumberText text;
  std::size_t n = 0;
  const auto put = [&](char c) { text.buffer_[n++] = c; };
  const auto put_all = [&](std::string_view s) {
    for (char c : s) put(c);
  };
  if (!std::isfinite(value)) {
    put_all("null");
  } else if (value == 0) {
    put_all(std::signbit(value) ? "-0.0" : "0.0");
  } else {
    const ShortestDigits d = shortest_double_digits(value);
    const std::string_view digits = d.view();
    const int k = static_cast<int>(digits.size());
    const int e = d.exponent;
    if (d.negative) put('-');
    if (e >= -5 && e < k - 1) {
      if (e < 0) {
        put('0');
        put('.');
        for (int i = 0; i < -e - 1; ++i) put('0');
        put_all(digits);
      } else {
        put_all(digits.substr(0, static_cast<std::size_t>(e) + 1));
        put('.');
        put_all(digits.substr(static_cast<std::size_t>(e) + 1));
      }
    } else if (e >= k - 1 && e <= 15) {
      put_all(digits);
      for (int i = 0; i < e - k + 1; ++i) put('0');
      put_all(".0");
    } else {
      put(digits.front());
      if (k > 1) {
        put('.');
        put_all(digits.substr(1));
      }
      put('e');
      put(e < 0 ? '-' : '+');
      const auto end = std::to_chars(text.buffer_ + n, text.buffer_ + JsonNumberText::kCapacity, e < 0 ? -e : e).ptr;
      n = static_cast<std::size_t>(end - text.buffer_);
    }
  }
  text.size_ = static_cast<std::uint8_t>(n);
  return text;
}

JsonNumberText ecmascript_double_text(double value) {
  JsonNumberText text;
  std::size_t n = 0;
  const auto put = [&](char c) { text.buffer_[n++] = c; };
  const auto put_all = [&](std::string_view s) {
    for (char c : s) put(c);
  };
  if (!std::isfinite(value)) {
    put_all("null");
  } else if (value == 0) {
    put('0');
  } else {
    const ShortestDigits d = shortest_double_digits(value);
    const std::string_view digits = d.view();
    const int k = static_cast<int>(digits.size());
    const int e = d.exponent;
    if (d.negative) put('-');
    if (e >= 21 || e < -7 + 1) {
      put(digits.front());
      if (k > 1) {
        put('.');
        put_all(digits.substr(1));
      }
      put('e');
      put(e < 0 ? '-' : '+');
      const auto end = std::to_chars(text.buffer_ + n, text.buffer_ + JsonNumberText::kCapacity, e < 0 ? -e : e).ptr;
      n = static_cast<std::size_t>(end - text.buffer_);
    } else if (e < 0) {
      put('0');
      put('.');
      for (int i = 0; i < -e - 1; ++i) put('0');
      put_all(digits);
    } else if (e >= k - 1) {
      put_all(digits);
      for (int i = 0; i < e - k + 1; ++i) put('0');
    } else {
      put_all(digits.substr(0, static_cast<std::size_t>(e) + 1));
      put('.');
      put_all(digits.substr(static_cast<std::size_t>(e) + 1));
    }
  }
  text.size_ = static_cast<std::uint8_t>(n);
  return text;
}

JsonNumberText json_number_text(const JsonNumber& number) {
  switch (number.kind()) {
    case JsonNumber::Kind::Unsigned: return json_integer_text(number.unsigned_value());
    case JsonNumber::Kind::Signed: return json_integer_text(number.signed_value());
    case JsonNumber::Kind::Float: return json_double_text(number.float_value());
  }
  return json_integer_text(std::uint64_t{0});
}

}  // namespace norvex::core
