#pragma once

// The drawing operations power port symbols are composed of: a straight segment, a circle, a
// quarter or half arc of the fixed power radius, and the rule for which text a port displays.

#include <cstdint>
#include <string_view>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"

namespace norvex::schematic {

// The pen width 800000 mapped through the frame: the full width and height of every power arc.
inline constexpr std::int64_t kPowerArcSize = 800000;

SourceRenderResult<void> emit_power_segment(std::uint64_t slot, const NativeShapeFrame& frame, std::uint32_t color,
                                            NativeIntPoint a, NativeIntPoint b, std::int64_t pen_width, PaintSink& sink);
SourceRenderResult<void> emit_power_circle(std::uint64_t slot, const NativeShapeFrame& frame, std::uint32_t color,
                                           NativeIntPoint centre, std::int32_t radius, std::int64_t pen_width,
                                           PaintSink& sink);
SourceRenderResult<void> emit_power_arc(std::uint64_t slot, const NativeShapeFrame& frame, std::uint32_t color,
                                        NativeIntPoint centre, double start, double end, PaintSink& sink);

// A formula text is refused; a bus range (its first "[" before its first "..", before its first
// "]") naming the ground or supply bus shows "GND" or "VCC"; anything else shows as it is.
SourceRenderResult<std::string_view> check_power_display_text(std::uint64_t slot, std::string_view text);

}  // namespace norvex::schematic
