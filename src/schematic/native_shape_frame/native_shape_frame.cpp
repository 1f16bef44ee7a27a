/*
 * Turns source coordinates, pen widths and rounded rectangles into mils by way of single-precision
 * device values. The mappings compute in double, narrow to float at fixed points and then divide
 * by divisor, so the float rounding is part of the result. Non-finite input is refused as
 * InvalidGeometry, while an unsuitable frame or a non-finite result is refused as
 * UnsupportedAppearance together with the slot.
 */
#include "schematic/native_shape_frame/native_shape_frame.hpp"

#include <algorithm>
#include <cmath>
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using Appearance = SourceRenderError::UnsupportedAppearance;

SourceRenderError frame_appearance_error(std::uint64_t slot, std::string_view reason) {
  return SourceRenderError{Appearance{slot, reason}};
}

constexpr std::string_view kNonfiniteDerived = "nonfinite_derived_value";
constexpr std::string_view kUnsupportedFrame = "unsupported_native_shape_frame";

bool frame_values_finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

NativeShapeFrame NativeShapeFrame::standard() {
  // The constant passes through float first, so the products below use its single-precision value
  // widened to double.
  const double scale = static_cast<double>(static_cast<float>(0.00064));
  // In this frame source (1e6, 1e6) becomes device (640, 63360) and then about (100, 100) mil:
  // 10000 source units make one mil.
  return NativeShapeFrame{scale, 0, 0, -scale, 0, 1e8 * scale, 10000 * scale, 10000.0, true};
}

// Widths and half sizes are scaled by xx alone, which is right just for a mirrored y axis of equal
// scale without rotation or shear. A NaN coefficient fails these comparisons too.
bool NativeShapeFrame::supports_widths() const { return yy == -xx && xx > 0 && xy == 0 && yx == 0; }

DevicePoint NativeShapeFrame::map_point_unchecked(double x, double y) const {
  const double device_x = tx + (yx * y + xx * x);
  // With flip_y set, yy, xy and ty play no part: subtracting from 1e8 before scaling can round
  // differently from scaling and then adding ty.
  const double device_y = flip_y ? (1e8 - y) * xx : (yy * y + xy * x) + ty;
  return DevicePoint{static_cast<float>(device_x), static_cast<float>(device_y)};
}

SourceRenderResult<DevicePoint> NativeShapeFrame::map_point(std::uint64_t slot, double x, double y) const {
  if (!frame_values_finite(x, y)) return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{"nonfinite native point input"}});
  const DevicePoint device = map_point_unchecked(x, y);
  // Finite input can still overflow when narrowed to float, so the device point is checked again.
  if (!std::isfinite(device.x) || !std::isfinite(device.y)) return std::unexpected(frame_appearance_error(slot, kNonfiniteDerived));
  return device;
}

MilPoint NativeShapeFrame::device_to_mil(DevicePoint device) const {
  // Device y grows downward, and subtracting from y_origin turns it upward again.
  return MilPoint{static_cast<double>(device.x) / divisor, y_origin - static_cast<double>(device.y) / divisor};
}

SourceRenderResult<MilPoint> NativeShapeFrame::map_point_mil(std::uint64_t slot, double x, double y) const {
  auto device = map_point(slot, x, y);
  if (!device) return platform::forward_error(device);
  return device_to_mil(*device);
}

SourceRenderResult<MilPenWidth> NativeShapeFrame::map_pen_width_any_sign(std::uint64_t slot, std::int64_t width) const {
  if (!supports_widths()) return std::unexpected(frame_appearance_error(slot, kUnsupportedFrame));
  const double device = static_cast<double>(static_cast<float>(xx * static_cast<double>(width)));
  // The realized pen is at least one device unit. In the standard frame width 1000 is 0.64 device,
  // so the transformed width is 0.1 mil and the realized one about 0.156 mil. A negative width
  // keeps its sign in the transformed value.
  const double realized = std::max(device, 1.0);
  const MilPenWidth result{device / divisor, realized / divisor};
  if (!frame_values_finite(result.transformed_width_mil, result.realized_width_mil)) {
    return std::unexpected(frame_appearance_error(slot, kNonfiniteDerived));
  }
  return result;
}

SourceRenderResult<MilPenWidth> NativeShapeFrame::map_pen_width(std::uint64_t slot, std::int64_t width) const {
  if (width < 0) return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{"native pen width is negative"}});
  return map_pen_width_any_sign(slot, width);
}

SourceRenderResult<MilRoundedRect> NativeShapeFrame::map_rounded_rect(std::uint64_t slot, double cx, double cy,
                                                                      double half_width, double half_height,
                                                                      double radius_x, double radius_y) const {
  for (const double value : {cx, cy, half_width, half_height, radius_x, radius_y}) {
    if (!std::isfinite(value)) {
      return std::unexpected(SourceRenderError{SourceRenderError::InvalidGeometry{"native shape input is nonfinite"}});
    }
  }
  if (!supports_widths()) return std::unexpected(frame_appearance_error(slot, kUnsupportedFrame));
  const float centre_x = static_cast<float>(tx + (yx * cy + xx * cx));
  const float centre_y = static_cast<float>(flip_y ? (1e8 - cy) * xx : (yy * cy + xy * cx) + ty);
  const float half_w = static_cast<float>(std::fabs(half_width) * xx);
  const float half_h = static_cast<float>(std::fabs(half_height) * xx);
  // The edges come from the already narrowed centre and half sizes and are narrowed once more;
  // computing them straight from the double input could shift the last bits.
  const float left = static_cast<float>(centre_x - half_w);
  const float right = static_cast<float>(centre_x + half_w);
  const float bottom_device = static_cast<float>(centre_y + half_h);
  const float top_device = static_cast<float>(centre_y - half_h);
  MilRoundedRect rect;
  rect.min_x = static_cast<double>(left) / divisor;
  rect.max_x = static_cast<double>(right) / divisor;
  // The larger device y is the lower edge, hence min_y.
  rect.min_y = y_origin - static_cast<double>(bottom_device) / divisor;
  rect.max_y = y_origin - static_cast<double>(top_device) / divisor;
  // max_y is left to the second check, which runs before the rectangle is returned.
  if (!std::isfinite(rect.min_x) || !std::isfinite(rect.min_y) || !std::isfinite(rect.max_x)) {
    return std::unexpected(frame_appearance_error(slot, kNonfiniteDerived));
  }
  // A radius cannot exceed its half side: radius 500000 on half width 300000 is cut to 300000,
  // about 30 mil in the standard frame.
  const double capped_x = std::min(std::fabs(radius_x), std::fabs(half_width));
  const double capped_y = std::min(std::fabs(radius_y), std::fabs(half_height));
  rect.radius_x = static_cast<double>(static_cast<float>(capped_x * xx)) / divisor;
  rect.radius_y = static_cast<double>(static_cast<float>(capped_y * xx)) / divisor;
  if (!std::isfinite(rect.radius_x) || !std::isfinite(rect.radius_y) || !std::isfinite(rect.max_y)) {
    return std::unexpected(frame_appearance_error(slot, kNonfiniteDerived));
  }
  return rect;
}

}  // namespace norvex::schematic
