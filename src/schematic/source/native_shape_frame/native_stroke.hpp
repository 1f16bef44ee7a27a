#pragma once

// The styles and point lists every native painter builds its commands from: the colour text of
// a native colour, the solid brush, the stroke of a line width class and of a pen width, the
// closing of a polygon's vertex list and the mapping of native points to mil.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

// "#", red, green and blue as two lower-case hexadecimal digits (red is the low byte; the high
// byte is ignored), then "ff".
std::string native_color_to_rgba_hex(std::uint32_t color);
paint_ir::Brush solid_brush(std::string color);

// The stroke of a line width class 0 to 3 and a native line style 0 to 3 (solid, dash, dot,
// dash-dot) at the standard frame's 6.4 device pixels per mil.
paint_ir::Stroke native_line_stroke(std::string color, std::int64_t width_class, std::int64_t line_style);
// The solid stroke of a native colour and pen width in the frame; a negative width is not
// refused here (its realized width is one device pixel).
SourceRenderResult<paint_ir::Stroke> native_pen_stroke(std::uint64_t slot, const NativeShapeFrame& frame,
                                                       std::uint32_t color, std::int64_t width);
// The same stroke with widths the caller has mapped.
paint_ir::Stroke native_width_stroke(std::string color, const MilPenWidth& width, double device_pixels_per_mil);

inline constexpr std::string_view kPolygonClosureFailure = "polygon requires three vertices after closure";
// A figure's ring without its closing repetitions; a caller turns the failure into its reason.
std::expected<paint_ir::PointList, std::string_view> closed_polygon_points(paint_ir::PointList points);

// Each point mapped and converted to mil, in order; a device value beyond single precision
// fails with "nonfinite_derived_value" and the slot.
SourceRenderResult<paint_ir::PointList> map_native_points(std::span<const NativePoint> points,
                                                          const NativeShapeFrame& frame, std::uint64_t slot);
SourceRenderResult<paint_ir::PointList> map_native_points(std::span<const NativeIntPoint> points,
                                                          const NativeShapeFrame& frame, std::uint64_t slot);
// The same without the check, for points whose mapping is known to stay in range (fixed figures).
paint_ir::PointList map_native_points_unchecked(std::span<const NativeIntPoint> points, const NativeShapeFrame& frame);

}  // namespace norvex::schematic
