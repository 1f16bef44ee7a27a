#include "schematic/svg/encoding/svg_number.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/json_number.hpp"

namespace norvex::schematic::svg {

SvgNumberText SvgNumberText::of(std::string_view text) {
  SvgNumberText out;
  const std::size_t n = text.size() < kCapacity ? text.size() : kCapacity;
  std::memcpy(out.buffer_, text.data(), n);
  out.size_ = static_cast<std::uint8_t>(n);
  return out;
}

std::optional<SvgNumberText> shortest_number_text(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  return SvgNumberText::of(core::ecmascript_double_text(x).view());
}

namespace {

// "00" to "99", two digits a pair.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* at, unsigned pair) { std::memcpy(at, kDigitPairs + 2 * pair, 2); }

// The digits of a value below 2^32 written at `at`; returns the end.
char* put_whole(char* at, std::uint32_t value) {
  const std::size_t digits = value < 10            ? 1
                             : value < 100         ? 2
                             : value < 1000        ? 3
                             : value < 10000       ? 4
                             : value < 100000      ? 5
                             : value < 1000000     ? 6
                             : value < 10000000    ? 7
                             : value < 100000000   ? 8
                             : value < 1000000000u ? 9
                                                   : 10;
  char* const end = at + digits;
  char* p = end;
  while (value >= 100) {
    p -= 2;
    put_pair(p, value % 100);
    value /= 100;
  }
  if (value >= 10) {
    put_pair(p - 2, value);
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
  return end;
}

// Round to the nearest whole value, ties to even, as the default rounding mode does: below 2^52
// adding and taking away 2^52 leaves exactly that, and from 2^52 up every value is whole.
double nearest_whole(double x) {
  constexpr double kTwo52 = 4503599627370496.0;
  const double magnitude = std::fabs(x);
  if (!(magnitude < kTwo52)) return x;
  return std::copysign((magnitude + kTwo52) - kTwo52, x);
}

// The value in fixed notation with four decimals, as the library writes it (the exact binary
// value rounded, ties to even), then without trailing zeros or a trailing point; for
// 0.00005 <= |x| < 2^30. The value is m * 2^-shift with m below 2^53 (read from its bits: every
// value in the range is normal), so m * 10^4 fits 128 bits and the rounding is done on that
// exact product; the rounded units, below 2^30 * 10^4, fit 64 bits.
std::size_t four_decimals(char* out, double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  // Within the range above the shift is at least 23 and at most 67.
  const int shift = 1075 - biased;
  const unsigned __int128 product = static_cast<unsigned __int128>(m) * 10000u;
  auto units = static_cast<std::uint64_t>(product >> shift);
  const unsigned __int128 rest = product - (static_cast<unsigned __int128>(units) << shift);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (rest > half || (rest == half && (units & 1) != 0)) ++units;
  const auto whole = static_cast<std::uint32_t>(units / 10000u);
  const auto decimals = static_cast<unsigned>(units % 10000u);
  char* at = out;
  if (std::signbit(x)) *at++ = '-';
  at = put_whole(at, whole);
  if (decimals == 0) return static_cast<std::size_t>(at - out);
  // All four digits are written; the trailing zeros are then left outside the size.
  at[0] = '.';
  put_pair(at + 1, decimals / 100);
  put_pair(at + 3, decimals % 100);
  std::size_t digits = 4;
  while (at[digits] == '0') --digits;
  return static_cast<std::size_t>(at - out) + 1 + digits;
}

}  // namespace

std::optional<SvgNumberText> format_svg_number(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  SvgNumberText out;
  if (x == 0) {
    out.buffer_[0] = '0';
    out.size_ = 1;
    return out;
  }
  constexpr double kWholeLimit = 1000000000.0;
  if (std::fabs(x) < kWholeLimit && std::trunc(x) == x) {
    char* at = out.buffer_;
    if (x < 0) *at++ = '-';
    at = put_whole(at, static_cast<std::uint32_t>(std::fabs(x)));
    out.size_ = static_cast<std::uint8_t>(at - out.buffer_);
    return out;
  }
  if (std::fabs(x) >= 1) {
    const double half_units = nearest_whole(2 * x) / 2;
    if (std::fabs(x - half_units) <= 0.001) x = half_units;
  }
  const double magnitude = std::fabs(x);
  if (magnitude >= 0.00005 && magnitude < kWholeLimit) {
    out.size_ = static_cast<std::uint8_t>(four_decimals(out.buffer_, x));
    return out;
  }
  return shortest_number_text(x);
}

}  // namespace norvex::schematic::svg
