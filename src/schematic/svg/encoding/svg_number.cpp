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
  const std::uint64_t whole = units / 10000u;
  auto decimals = static_cast<unsigned>(units % 10000u);
  std::size_t size = 0;
  if (std::signbit(x)) out[size++] = '-';
  size = static_cast<std::size_t>(std::to_chars(out + size, out + SvgNumberText::kCapacity, whole).ptr - out);
  if (decimals == 0) return size;
  int digits = 4;
  while (decimals % 10 == 0) {
    decimals /= 10;
    --digits;
  }
  out[size++] = '.';
  for (int i = digits - 1; i >= 0; --i) {
    out[size + static_cast<std::size_t>(i)] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  return size + static_cast<std::size_t>(digits);
}

}  // namespace

std::optional<SvgNumberText> format_svg_number(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0) return SvgNumberText::of("0");
  constexpr double kWholeLimit = 1000000000.0;
  char buffer[SvgNumberText::kCapacity];
  if (std::fabs(x) < kWholeLimit && std::trunc(x) == x) {
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(x));
    return SvgNumberText::of(std::string_view(buffer, static_cast<std::size_t>(done.ptr - buffer)));
  }
  if (std::fabs(x) >= 1) {
    const double half_units = std::nearbyint(2 * x) / 2;
    if (std::fabs(x - half_units) <= 0.001) x = half_units;
  }
  const double magnitude = std::fabs(x);
  if (magnitude >= 0.00005 && magnitude < kWholeLimit) {
    return SvgNumberText::of(std::string_view(buffer, four_decimals(buffer, x)));
  }
  return shortest_number_text(x);
}

}  // namespace norvex::schematic::svg
