#pragma once

// A native PieChart: 100 points along its arc, counter-clockwise from the start angle to the end
// angle, and the centre, as one closed figure, filled first when solid and then outlined.

#include <array>
#include <cstdint>
#include <span>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"

namespace norvex::sch {
struct PieChartRecord;
}

namespace norvex::schematic {

inline constexpr std::size_t kPieFigurePoints = 101;

// The solid brush of a native colour.
paint_ir::Brush native_solid_brush(std::uint32_t color);

// How many leading points of the pie's 101 form its closed figure.
// `points` holds the 101 points of a pie figure.
std::size_t closed_figure_length(const paint_ir::PointList& points);

// The 100 arc points and the centre in native units; the angle profile and phase and the
// offsets' integer range are refused with the slot.
SourceRenderResult<std::array<NativeIntPoint, kPieFigurePoints>> pie_figure(std::uint64_t slot,
                                                                            const sch::PieChartRecord& pie);

// One draw_polygons of the first `count` points with the paint, checked with bounds first.
SourceRenderResult<void> push_polygon_figure(paint_ir::PointList points, std::size_t count,
                                             paint_ir::FilledPaint paint, const PaintCost& cost, PaintSink& sink);

SourceRenderResult<void> paint_native_pie(std::uint64_t slot, const sch::PieChartRecord& pie,
                                          const NativeShapeFrame& frame, std::uint32_t line_color,
                                          std::uint32_t area_color, PaintSink& sink);

}  // namespace norvex::schematic
