#pragma once

// The one mapping from native sheet coordinates to the drawing-command document's mil, shared by
// every painter so that all of them round alike. Takes native coordinates (1/100000 of a native
// unit, y up), pen widths and rectangles; gives device points (single precision, y down) and mil
// values (double precision, y up). A frame is an immutable value made once per drawing.

#include <cstdint>

#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

struct DevicePoint {
  float x = 0;
  float y = 0;
  bool operator==(const DevicePoint&) const = default;
};

struct MilPoint {
  double x = 0;
  double y = 0;
  bool operator==(const MilPoint&) const = default;
};

// The values of a draw_rounded_rectangle command's rect_mil and radii.
struct MilRoundedRect {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
  double radius_x = 0;
  double radius_y = 0;
  bool operator==(const MilRoundedRect&) const = default;
};

// The two widths of a stroke, under the stroke keys of the same names.
struct MilPenWidth {
  double transformed_width_mil = 0;
  double realized_width_mil = 0;
  bool operator==(const MilPenWidth&) const = default;
};

struct NativeShapeFrame {
  double xx = 0;        // device x per native x
  double xy = 0;        // device y per native x
  double yx = 0;        // device x per native y
  double yy = 0;        // device y per native y
  double tx = 0;        // device x offset
  double ty = 0;        // device y offset
  double divisor = 1;   // device pixels per mil
  double y_origin = 0;  // mil y of device y 0
  bool flip_y = false;  // device y is (1e8 - native y) * xx; xy, yy and ty unused

  // The frame of every sheet drawing: one device pixel is 1/6.4 mil and native y 1e8 is device
  // y 0, so a native coordinate c lands near c * 0.0001 mil on both axes.
  static NativeShapeFrame standard();

  // A uniform scale with a mirrored y axis, the only frame widths and rectangles are drawn in.
  bool supports_widths() const;

  // Fails on a nonfinite input and on a device value beyond single precision.
  SourceRenderResult<DevicePoint> map_point(std::uint64_t slot, double x, double y) const;
  // The same steps without either test, for coordinates finite by construction: a device value
  // that overflows passes on as it is.
  DevicePoint map_point_unchecked(double x, double y) const;
  MilPoint device_to_mil(DevicePoint device) const;
  // map_point and device_to_mil together.
  SourceRenderResult<MilPoint> map_point_mil(std::uint64_t slot, double x, double y) const;
  MilPoint map_point_mil_unchecked(double x, double y) const { return device_to_mil(map_point_unchecked(x, y)); }

  SourceRenderResult<MilPenWidth> map_pen_width(std::uint64_t slot, std::int64_t width) const;
  // The widths without the negative-width test, for pen strokes built from a width directly.
  SourceRenderResult<MilPenWidth> map_pen_width_any_sign(std::uint64_t slot, std::int64_t width) const;
  // Centre and half sizes in native values; the half sizes count as their absolute values and
  // each radius is capped by its half size.
  SourceRenderResult<MilRoundedRect> map_rounded_rect(std::uint64_t slot, double cx, double cy, double half_width,
                                                      double half_height, double radius_x, double radius_y) const;

  bool operator==(const NativeShapeFrame&) const = default;
};

}  // namespace norvex::schematic
