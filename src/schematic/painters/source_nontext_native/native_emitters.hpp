#pragma once

// Emitters that push exactly one drawing command each, after testing the command's whole cost
// against the sink's budget so that a command is never built when it would not fit; and the
// cost functions painters use to test a whole shape before its first command.

#include <cstdint>
#include <span>
#include <string>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"

namespace norvex::schematic {

// The stroke of a line width class through the frame: the class's wire pen width mapped by
// map_pen_width, the frame's device pixels per mil, the rest as native_line_stroke makes it.
SourceRenderResult<paint_ir::Stroke> class_pen_stroke(std::uint64_t slot, const NativeShapeFrame& frame,
                                                      std::string color_text, std::int64_t width_class,
                                                      std::int64_t line_style);

// What every emitter call of one shape shares.
struct ShapeEmitterContext {
  std::uint64_t slot = 0;
  std::uint32_t color = 0;
  const paint_ir::Stroke& stroke;
  PaintSink& sink;
  const NativeShapeFrame& frame;
};

// The solid fill of a native colour, fill rule alternate.
paint_ir::PolygonFill native_color_fill(std::uint32_t color);

SourceRenderResult<PaintCost> segment_cost(const paint_ir::Stroke& stroke, const PaintSink& sink);
SourceRenderResult<PaintCost> polygon_paint_cost(std::uint64_t points, const paint_ir::FilledPaint& paint,
                                                 const PaintSink& sink);
SourceRenderResult<PaintCost> rounded_rect_paint_cost(const paint_ir::Paint& paint, const PaintSink& sink);
// The fill and the outline of one filled shape: two rounded rectangles for a circle, else two
// figures of `points` points.
SourceRenderResult<PaintCost> filled_shape_cost(const paint_ir::Stroke& stroke, std::uint32_t color,
                                                std::uint64_t points, bool circle, const PaintSink& sink);

inline constexpr std::size_t kMaxEmitterPoints = 7;

SourceRenderResult<void> emit_native_segment(const ShapeEmitterContext& context, NativeIntPoint from, NativeIntPoint to);
SourceRenderResult<void> emit_native_circle(const ShapeEmitterContext& context, NativeIntPoint centre,
                                            std::int32_t radius, const paint_ir::Paint& paint);
// Four to seven points; trailing repeats of the first point leave the figure.
SourceRenderResult<void> emit_native_polygon(const ShapeEmitterContext& context, std::span<const NativeIntPoint> points,
                                             const paint_ir::FilledPaint& paint);
SourceRenderResult<void> emit_native_rounded_rect(PaintSink& sink, const MilRoundedRect& rect, const paint_ir::Paint& paint);

// The point count of a figure of mapped points: with three distinct points the trailing repeats
// of the first go, else one closing repetition does.
std::size_t native_figure_point_count(std::span<const MilPoint> points);

}  // namespace norvex::schematic
