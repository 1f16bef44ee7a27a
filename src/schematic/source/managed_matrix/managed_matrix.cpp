/*
 * Builds affine matrices and sends integer points through them in float arithmetic whose products
 * and sums round down. Each primitive first rounds to nearest, finds out in double precision
 * whether that landed above the exact value, and if so steps one float lower. The matrix functions
 * are chains of these primitives, so regrouping or reordering their terms can change the last bits
 * of a result. Infinities and NaN pass through the primitives and become nothing only in the
 * functions that return an optional.
 */
#include "schematic/source/managed_matrix/managed_matrix.hpp"

#include <cmath>
#include <limits>

namespace norvex::schematic {

namespace {

// The rounded-to-nearest value r of an exact value that lies `above` it is stepped down.
float step_down(float r) {
  if (r == 0) return -std::numeric_limits<float>::denorm_min();
  return std::nextafter(r, -std::numeric_limits<float>::infinity());
}

float rounded_down(float r, bool r_above_exact) {
  // A positive result too large for a float arrives as +infinity, above the exact value, and steps
  // down to the largest finite float; a negative one stays at -infinity.
  if (std::isnan(r) || r == -std::numeric_limits<float>::infinity()) return r;
  return r_above_exact ? step_down(r) : r;
}

bool matrix_finite(const ManagedMatrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

std::optional<std::int32_t> matrix_coordinate(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  // The sum is taken in double because a float sum would round 0.49999997 + 0.5 up to 1 and give 1
  // instead of 0. Halves go up, so -2.5 becomes -2.
  const double rounded = std::floor(static_cast<double>(value) + 0.5);
  // This test must come before the cast, which is undefined for a value the integer type cannot
  // hold.
  if (rounded > 2147483647.0 || rounded < -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

// Single precision to nearest; nothing when not finite.
std::optional<float> finite_single(double value) {
  const float single = static_cast<float>(value);
  if (!std::isfinite(single)) return std::nullopt;
  return single;
}

}  // namespace

float round_down_to_float(double exact) {
  const float r = static_cast<float>(exact);
  return rounded_down(r, static_cast<double>(r) > exact);
}

// A product of two single-precision values is exact in double precision.
float mul_down(float x, float y) { return round_down_to_float(static_cast<double>(x) * static_cast<double>(y)); }

float add_down(float x, float y) {
  const double dx = x;
  const double dy = y;
  const double s = dx + dy;
  // The rounding error of the double sum (two-sum), so that x + y = s + error exactly.
  const double y_part = s - dx;
  const double error = (dx - (s - y_part)) + (dy - y_part);
  const float r = static_cast<float>(s);
  const double rd = r;
  // When the float equals the double sum, only the sign of the error tells whether that sum was
  // itself rounded up. For an infinite sum the error is NaN, the comparison is false and the
  // infinity passes on.
  return rounded_down(r, rd > s || (rd == s && error < 0));
}

// Rounds three times, so the result can be lower than the exact sum of products rounded down once.
float dot2_down(float x1, float y1, float x2, float y2) { return add_down(mul_down(x1, y1), mul_down(x2, y2)); }

// Since y is positive, r is above x / y exactly when r · y is above x, so no exact quotient is
// needed. A quotient too large for a float gives the largest finite float, not nothing.
std::optional<float> div_down_positive(float x, float y) {
  const auto positive_normal = [](float v) { return std::isnormal(v) && v > 0; };
  if (!positive_normal(x) || !positive_normal(y)) return std::nullopt;
  const float r = static_cast<float>(static_cast<double>(x) / static_cast<double>(y));
  // r · y is exact in double precision.
  const float q = rounded_down(r, static_cast<double>(r) * static_cast<double>(y) > static_cast<double>(x));
  if (!positive_normal(q)) return std::nullopt;
  return q;
}

ManagedMatrix translate_matrix(const ManagedMatrix& m, float tx, float ty) {
  ManagedMatrix out = m;
  out.e = add_down(m.e, dot2_down(tx, m.a, ty, m.c));
  out.f = add_down(m.f, dot2_down(tx, m.b, ty, m.d));
  return out;
}

ManagedMatrix rotate_matrix(const ManagedMatrix& m, float degrees) {
  constexpr float kRadiansPerDegree = 0.01745329238474369F;
  const float radians = mul_down(degrees, kRadiansPerDegree);
  // At 90 degrees the angle rounds to just under a quarter turn, so s is 0.99999994 and k about
  // 7.55e-8, not 1 and 0.
  const float s = round_down_to_float(std::sin(static_cast<double>(radians)));
  const float k = round_down_to_float(std::cos(static_cast<double>(radians)));
  ManagedMatrix out = m;
  out.a = dot2_down(k, m.a, s, m.c);
  out.b = dot2_down(k, m.b, s, m.d);
  // The rounded sine is negated; rounding the negative sine down instead would give -1 at 90
  // degrees, not -0.99999994.
  out.c = dot2_down(-s, m.a, k, m.c);
  out.d = dot2_down(-s, m.b, k, m.d);
  return out;
}

std::optional<NativeIntPoint> transform_native_point(const ManagedMatrix& m, NativeIntPoint point) {
  const float x = round_down_to_float(point.x);
  const float y = round_down_to_float(point.y);
  const auto ix = matrix_coordinate(add_down(m.e, dot2_down(x, m.a, y, m.c)));
  if (!ix) return std::nullopt;
  const auto iy = matrix_coordinate(add_down(m.f, dot2_down(x, m.b, y, m.d)));
  if (!iy) return std::nullopt;
  return NativeIntPoint{*ix, *iy};
}

std::optional<ManagedMatrix> placement_matrix(NativeIntPoint anchor, double degrees, std::optional<MatrixOffset> offset) {
  const auto angle = finite_single(degrees);
  if (!angle) return std::nullopt;
  // The anchor converts to nearest, while transform_native_point rounds its points down; the two
  // agree for magnitudes up to 2^24.
  ManagedMatrix m = translate_matrix(ManagedMatrix{}, static_cast<float>(anchor.x), static_cast<float>(anchor.y));
  if (offset) {
    const auto dx = finite_single(offset->dx);
    const auto dy = finite_single(offset->dy);
    if (!dx || !dy) return std::nullopt;
    m = translate_matrix(m, *dx, *dy);
  }
  // The step added last acts on a point first, so the point is turned before it is moved and the
  // offset itself is not rotated.
  m = rotate_matrix(m, *angle);
  // Finite inputs can still overflow: an offset of minus the largest float with an anchor at -1
  // rounds down to -infinity.
  if (!matrix_finite(m)) return std::nullopt;
  return m;
}

std::optional<ManagedMatrix> rotation_about_point(NativeIntPoint point, double degrees) {
  const auto angle = finite_single(degrees);
  if (!angle) return std::nullopt;
  const float x = static_cast<float>(point.x);
  const float y = static_cast<float>(point.y);
  ManagedMatrix m = translate_matrix(ManagedMatrix{}, x, y);
  m = rotate_matrix(m, *angle);
  // Read from last to first: the centre moves to the origin, the turn happens there, and the first
  // translation moves it back.
  m = translate_matrix(m, -x, -y);
  if (!matrix_finite(m)) return std::nullopt;
  return m;
}

}  // namespace norvex::schematic
