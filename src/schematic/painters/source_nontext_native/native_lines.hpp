#pragma once

// Straight native lines: a run of record points as one polyline command (the bodies of wires,
// buses and bus entries) or as one two-point command per segment (lines of graphics, decorated
// polylines and custom power symbols).

#include <cstdint>
#include <span>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::sch {
struct LineRecord;
}

namespace norvex::schematic {

// One draw_lines command through all points; fewer than two points draw nothing and test nothing.
SourceRenderResult<void> emit_native_line(std::uint64_t slot, std::span<const NativePoint> points, std::int64_t pen_width,
                                          std::uint32_t color, const NativeShapeFrame& frame, PaintSink& sink);
// The body of a Wire, Bus or BusEntry record, in the colour given.
SourceRenderResult<void> emit_connection_body_line(std::uint64_t slot, const sch::SchRecord& record,
                                                   const NativeShapeFrame& frame, PaintSink& sink, std::uint32_t color);

// One two-point draw_lines command per consecutive pair, the whole run's cost tested first.
SourceRenderResult<void> emit_native_segments(std::uint64_t slot, const NativeShapeFrame& frame,
                                              std::span<const NativePoint> points, std::int64_t width_class,
                                              std::int64_t line_style, std::uint32_t color, PaintSink& sink);
// A Line record from its Location to its Corner.
SourceRenderResult<void> paint_native_line_record(std::uint64_t slot, const sch::LineRecord& line,
                                                  const NativeShapeFrame& frame, std::uint32_t color, PaintSink& sink);

// The same on an admitted view: the record at `slot` of the view's document.
SourceRenderResult<void> emit_connection_body_line(Slot slot, const SourceView& view, PaintSink& sink, std::uint32_t color);
SourceRenderResult<void> paint_native_line_record(Slot slot, const SourceView& view, std::uint32_t color, PaintSink& sink);

}  // namespace norvex::schematic
