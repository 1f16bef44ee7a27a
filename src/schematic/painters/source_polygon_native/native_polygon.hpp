#pragma once

// A native Polygon record: one closed figure through its vertices, filled first when solid and
// always outlined; two vertices draw one line, fewer nothing. Vertex lists can hold tens of
// thousands of points, so both figures' cost is tested before any point is mapped.

#include <cstdint>
#include <span>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct PolygonRecord;
}

namespace norvex::schematic {

// A fill marked Transparent is see-through only when `see_through` (as paint_native_shape).
SourceRenderResult<void> paint_native_polygon(std::uint64_t slot, const sch::PolygonRecord& polygon,
                                              const NativeShapeFrame& frame, std::uint32_t outline_color,
                                              std::uint32_t fill_color, PaintSink& sink, bool see_through = false);
// One figure of the vertices in one paint.
SourceRenderResult<void> emit_polygon_figure(std::uint64_t slot, const NativeShapeFrame& frame,
                                             std::span<const NativePoint> vertices, const paint_ir::FilledPaint& paint,
                                             PaintSink& sink);
SourceRenderResult<void> emit_polygon_edge(std::uint64_t slot, const NativeShapeFrame& frame, const NativePoint& from,
                                           const NativePoint& to, const paint_ir::Stroke& stroke, PaintSink& sink);

// The same on an admitted view.
SourceRenderResult<void> paint_native_polygon(Slot slot, const SourceView& view, std::uint32_t outline_color,
                                              std::uint32_t fill_color, PaintSink& sink);

}  // namespace norvex::schematic
