#include "schematic/svg/encoding/svg_number.hpp"

#include <charconv>
#include <cmath>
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
    // Fixed notation rounds the exact binary value, ties to even.
    const auto done = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 4);
    std::size_t size = static_cast<std::size_t>(done.ptr - buffer);
    while (size > 0 && buffer[size - 1] == '0') --size;
    while (size > 0 && buffer[size - 1] == '.') --size;
    return SvgNumberText::of(std::string_view(buffer, size));
  }
  return shortest_number_text(x);
}

}  // namespace norvex::schematic::svg
