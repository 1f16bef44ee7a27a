#pragma once

// Native coordinates as the painters compute them: whole * 100000 + fraction in signed 32-bit
// wrapping arithmetic, so that every painter agrees on what an out-of-range record point means;
// explicit saturating casts from floating point (a NaN gives 0); and the pen widths of the line
// width classes.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "sch/kind_fields/coordinates.hpp"

namespace norvex::schematic {

// A record point as the records hold it: whole parts and fractions.
using NativePoint = sch::SchPoint;

// A point of two native coordinates.
struct NativeIntPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const NativeIntPoint&) const = default;
};

// Two's-complement arithmetic modulo 2^32 on the low 32 bits of each operand.
constexpr std::int32_t wrap_i32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }
constexpr std::int32_t wrapping_add_i32(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapping_sub_i32(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapping_mul_i32(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Half the wrapping sum, truncated towards zero: the midpoint of two coordinates as the native
// drawing takes it.
constexpr std::int32_t wrapping_half_sum_i32(std::int64_t a, std::int64_t b) { return wrapping_add_i32(a, b) / 2; }

constexpr std::int32_t native_coordinate(std::int64_t whole, std::int64_t fraction) {
  return wrapping_add_i32(wrapping_mul_i32(whole, 100000), fraction);
}
constexpr std::int32_t native_coordinate(const sch::SchCoord& coord) { return native_coordinate(coord.whole, coord.fraction); }
constexpr NativeIntPoint native_int_point(const NativePoint& point) {
  return NativeIntPoint{native_coordinate(point.x), native_coordinate(point.y)};
}

// The four corners of a Blanket as sign-extended native coordinates, in order.
inline std::array<std::pair<std::int64_t, std::int64_t>, 4> scaled_native_quad(const std::array<NativePoint, 4>& corners) {
  std::array<std::pair<std::int64_t, std::int64_t>, 4> quad{};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    quad[i] = {native_coordinate(corners[i].x), native_coordinate(corners[i].y)};
  }
  return quad;
}

// A Note's five-point outline moved to where its drop shadow is drawn: two whole units right
// and two down.
inline std::array<NativeIntPoint, 5> note_shadow_outline(const std::array<NativeIntPoint, 5>& outline) {
  std::array<NativeIntPoint, 5> shadow{};
  for (std::size_t i = 0; i < outline.size(); ++i) {
    shadow[i] = {wrapping_add_i32(outline[i].x, 200000), wrapping_sub_i32(outline[i].y, 200000)};
  }
  return shadow;
}

// Truncation toward zero, clamped to the target's range; a NaN gives 0.
template <class Int>
constexpr Int saturating_cast(double value) {
  if (value != value) return 0;
  constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
  // 2^(bits - 1) exactly; the largest value is one below it and not always a double.
  constexpr double high = -low;
  if (value <= low) return std::numeric_limits<Int>::min();
  if (value >= high) return std::numeric_limits<Int>::max();
  return static_cast<Int>(value);
}
constexpr std::int32_t saturating_i32(double value) { return saturating_cast<std::int32_t>(value); }
constexpr std::int64_t saturating_i64(double value) { return saturating_cast<std::int64_t>(value); }
// The same rounding to the nearest integer first, halves away from zero.
inline std::int32_t saturating_round_i32(double value) { return saturating_i32(std::round(value)); }

// Pen widths in native units by line width class 0 to 3; a class above 3 reads as 3, as the
// record layer never hands one in.
inline constexpr std::array<std::int64_t, 4> kWirePenWidths = {0, 100000, 300000, 500000};
inline constexpr std::array<std::int64_t, 4> kBusPenWidths = {200000, 300000, 500000, 700000};
constexpr std::int64_t wire_pen_width(std::int64_t width_class) {
  return kWirePenWidths[static_cast<std::size_t>(width_class < 0 ? 0 : (width_class > 3 ? 3 : width_class))];
}
constexpr std::int64_t bus_pen_width(std::int64_t width_class) {
  return kBusPenWidths[static_cast<std::size_t>(width_class < 0 ? 0 : (width_class > 3 ? 3 : width_class))];
}

}  // namespace norvex::schematic
