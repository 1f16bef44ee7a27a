#include "core/json_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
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

namespace {

// The digits of the doubles a thread formatted last, one slot per few bits of each value's
// pattern. A drawing writes the same few thousand coordinates over and over, counting each text's
// length as it draws and writing it afterwards, so most values are found here; a slot keeps the
// value whose digits it holds, so a value meets only its own digits. Zero is never kept, so the
// empty slot's pattern of zero bits holds nothing.
struct RecentDigits {
  static constexpr unsigned kBits = 10;
  struct Slot {
    std::uint64_t pattern = 0;
    ShortestDigits digits;
  };
  Slot slots[std::size_t{1} << kBits];

  static std::size_t slot_of(std::uint64_t pattern) {
    return static_cast<std::size_t>((pattern * 0x9E3779B97F4A7C15ULL) >> (64 - kBits));
  }
};

ShortestDigits digits_of_nonzero(double value) {
  ShortestDigits out;
  out.negative = std::signbit(value);
  // The shortest round-trip form in scientific notation, d[.ddd]e[+-]xx[x], taken apart: the
  // exponent's sign and its two or three digits end the text.
  char buffer[40];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  const char* e = end - 4;
  if (*e != 'e') --e;
  out.digits[0] = buffer[0];
  std::size_t count = 1;
  if (buffer[1] == '.') {
    const auto further = static_cast<std::size_t>(e - (buffer + 2));
    std::memcpy(out.digits + 1, buffer + 2, further);
    count += further;
  }
  while (count > 1 && out.digits[count - 1] == '0') --count;
  out.count = static_cast<std::uint8_t>(count);
  int exponent = 0;
  for (const char* p = e + 2; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  out.exponent = e[1] == '-' ? -exponent : exponent;
  return out;
}

}  // namespace

ShortestDigits shortest_double_digits(double value) {
  if (value == 0) {
    ShortestDigits out;
    out.negative = std::signbit(value);
    out.digits[0] = '0';
    out.count = 1;
    return out;
  }
  // Made on a thread's first use, not with the thread: every thread's block of thread-local
  // storage is cleared when it starts, and 40 KiB of slots there cost every run of the program,
  // even one that formats no number, ten fresh pages.
  thread_local std::unique_ptr<RecentDigits> recent;
  if (!recent) [[unlikely]] recent = std::make_unique<RecentDigits>();
  std::uint64_t pattern = 0;
  std::memcpy(&pattern, &value, sizeof pattern);
  RecentDigits::Slot& slot = recent->slots[RecentDigits::slot_of(pattern)];
  if (slot.pattern != pattern) {
    slot.digits = digits_of_nonzero(value);
    slot.pattern = pattern;
  }
  return slot.digits;
}

namespace {

// Writes the shortest digits of a double into a number text's buffer in the forms both number
// texts share; the two differ only in which form a value takes and how zero and integers look.
class DigitWriter {
 public:
  explicit DigitWriter(char* buffer) : buffer_(buffer) {}
  std::size_t size() const { return n_; }

  void put(char c) { buffer_[n_++] = c; }
  void put_all(std::string_view s) {
    for (char c : s) put(c);
  }
  // 0.000ddd for an exponent below zero.
  void leading_zeros(std::string_view digits, int e) {
    put('0');
    put('.');
    for (int i = 0; i < -e - 1; ++i) put('0');
    put_all(digits);
  }
  // ddd.ddd with the point after digit e.
  void inner_point(std::string_view digits, int e) {
    put_all(digits.substr(0, static_cast<std::size_t>(e) + 1));
    put('.');
    put_all(digits.substr(static_cast<std::size_t>(e) + 1));
  }
  // ddd000 for an exponent at or past the last digit.
  void trailing_zeros(std::string_view digits, int e) {
    put_all(digits);
    for (int i = 0; i < e - static_cast<int>(digits.size()) + 1; ++i) put('0');
  }
  // d.ddde+x or d.ddde-x.
  void scientific(std::string_view digits, int e) {
    put(digits.front());
    if (digits.size() > 1) {
      put('.');
      put_all(digits.substr(1));
    }
    put('e');
    put(e < 0 ? '-' : '+');
    const auto end = std::to_chars(buffer_ + n_, buffer_ + JsonNumberText::kCapacity, e < 0 ? -e : e).ptr;
    n_ = static_cast<std::size_t>(end - buffer_);
  }

 private:
  char* buffer_;
  std::size_t n_ = 0;
};

}  // namespace

JsonNumberText json_double_text(double value) {
  JsonNumberText text;
  DigitWriter out(text.buffer_);
  if (!std::isfinite(value)) {
    out.put_all("null");
  } else if (value == 0) {
    out.put_all(std::signbit(value) ? "-0.0" : "0.0");
  } else {
    const ShortestDigits d = shortest_double_digits(value);
    const std::string_view digits = d.view();
    const int k = static_cast<int>(digits.size());
    const int e = d.exponent;
    if (d.negative) out.put('-');
    if (e >= -5 && e < k - 1) {
      if (e < 0) {
        out.leading_zeros(digits, e);
      } else {
        out.inner_point(digits, e);
      }
    } else if (e >= k - 1 && e <= 15) {
      out.trailing_zeros(digits, e);
      out.put_all(".0");
    } else {
      out.scientific(digits, e);
    }
  }
  text.size_ = static_cast<std::uint8_t>(out.size());
  return text;
}

JsonNumberText ecmascript_double_text(double value) {
  JsonNumberText text;
  DigitWriter out(text.buffer_);
  if (!std::isfinite(value)) {
    out.put_all("null");
  } else if (value == 0) {
    out.put('0');
  } else {
    const ShortestDigits d = shortest_double_digits(value);
    const std::string_view digits = d.view();
    const int k = static_cast<int>(digits.size());
    const int e = d.exponent;
    if (d.negative) out.put('-');
    if (e >= 21 || e < -7 + 1) {
      out.scientific(digits, e);
    } else if (e < 0) {
      out.leading_zeros(digits, e);
    } else if (e >= k - 1) {
      out.trailing_zeros(digits, e);
    } else {
      out.inner_point(digits, e);
    }
  }
  text.size_ = static_cast<std::uint8_t>(out.size());
  return text;
}

std::size_t ecmascript_double_text_size(double value) {
  if (!std::isfinite(value)) return 4;
  if (value == 0) return 1;
  const double magnitude = std::fabs(value);
  const std::size_t sign = std::signbit(value) ? 1 : 0;
  // A whole value below 2^53 is its integer's digits, found without its shortest digits.
  if (magnitude < 9007199254740992.0 && magnitude == std::trunc(magnitude)) {
    auto whole = static_cast<std::uint64_t>(magnitude);
    std::size_t digits = 1;
    for (; whole >= 10; whole /= 10) ++digits;
    return sign + digits;
  }
  const ShortestDigits d = shortest_double_digits(value);
  const int k = d.count;
  const int e = d.exponent;
  if (e >= 21 || e < -7 + 1) {
    const int exponent = e < 0 ? -e : e;
    const int exponent_digits = exponent >= 100 ? 3 : exponent >= 10 ? 2 : 1;
    return sign + static_cast<std::size_t>(k + (k > 1 ? 1 : 0) + 2 + exponent_digits);
  }
  if (e < 0) return sign + static_cast<std::size_t>(2 + (-e - 1) + k);
  if (e >= k - 1) return sign + static_cast<std::size_t>(e + 1);
  return sign + static_cast<std::size_t>(k + 1);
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
