#pragma once

// The single-precision affine matrices that place rotated texts, parameters, connectors and
// overbars on a sheet, with arithmetic rounded toward negative infinity at every step: each
// product, sum and quotient is the largest single-precision value not above the exact result.
// Takes integer sheet points (native fine units), angles in degrees and offsets; gives matrices
// and integer points, or nothing where a result would not be finite. Never fails otherwise;
// callers turn nothing into their own refusal.

#include <cstdint>
#include <optional>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"

namespace norvex::schematic {

// A point (x, y) maps to (a·x + c·y + e, b·x + d·y + f).
struct ManagedMatrix {
  float a = 1;
  float b = 0;
  float c = 0;
  float d = 1;
  float e = 0;
  float f = 0;
  bool operator==(const ManagedMatrix&) const = default;
};

// The single-precision value of an exact double-precision result, rounded down.
float round_down_to_float(double exact);
float mul_down(float x, float y);
float add_down(float x, float y);
float dot2_down(float x1, float y1, float x2, float y2);
// Nothing unless both operands and the quotient are positive normal values.
std::optional<float> div_down_positive(float x, float y);

// The translation, or the rotation (counter-clockwise with y up), applied before the matrix.
ManagedMatrix translate_matrix(const ManagedMatrix& m, float tx, float ty);
ManagedMatrix rotate_matrix(const ManagedMatrix& m, float degrees);

// The point through the matrix, each coordinate rounded half up to an integer; a coordinate
// beyond the signed 32-bit range becomes -2,147,483,648; nothing when one is not finite.
std::optional<NativeIntPoint> transform_native_point(const ManagedMatrix& m, NativeIntPoint point);

struct MatrixOffset {
  double dx = 0;
  double dy = 0;
};
// A point p lands at anchor + offset + R(degrees)·p.
std::optional<ManagedMatrix> placement_matrix(NativeIntPoint anchor, double degrees,
                                              std::optional<MatrixOffset> offset = std::nullopt);
// The rotation by the angle about the point.
std::optional<ManagedMatrix> rotation_about_point(NativeIntPoint point, double degrees);

}  // namespace norvex::schematic
