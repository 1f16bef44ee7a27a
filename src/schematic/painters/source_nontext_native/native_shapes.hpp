#pragma once

// The closed native shapes (Ellipse, RoundRectangle, Rectangle and the box of a TextFrame) as
// rounded rectangles, filled first when solid and then outlined, and the native Arc as an arc
// command, a full circle also as an outlined rounded rectangle.

#include <cstdint>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The box and angles prepared for an Arc or EllipticalArc record before it is drawn; the
// angles as stored after the full-circle rule, not normalised.
struct PreparedArcBounds {
  const sch::SchRecord* record = nullptr;
  std::uint64_t position = 0;
  std::int32_t left = 0;
  std::int32_t bottom = 0;
  std::int32_t right = 0;
  std::int32_t top = 0;
  double start_angle = 0;
  double end_angle = 0;
};

// What paint_native_arc hands to emit_native_arc: angles in single precision within 0 to 360.
struct NativeArcDescription {
  std::int64_t radius = 0;
  float start = 0;
  float end = 0;
  bool full_circle = false;
};

// A fill marked Transparent is see-through only when `see_through` says the page is printed so
// (printed_by_later_release); else it is as solid as any other.
SourceRenderResult<void> paint_native_shape(std::uint64_t slot, const sch::SchRecord& record,
                                            const NativeShapeFrame& frame, PaintSink& sink, std::uint32_t stroke_color,
                                            std::uint32_t fill_color, bool see_through = false);

// An angle rounded to single precision and brought into 0 to 360 by whole turns.
SourceRenderResult<float> normalize_native_angle(std::uint64_t slot, double angle);

// `record` is the record at `slot`; the bounds must have been prepared for it there.
SourceRenderResult<void> paint_native_arc(std::uint64_t slot, const sch::SchRecord& record,
                                          const NativeShapeFrame& frame, PaintSink& sink, std::uint32_t color,
                                          const PreparedArcBounds& bounds);
SourceRenderResult<void> emit_native_arc(std::uint64_t slot, const NativeShapeFrame& frame, PaintSink& sink,
                                         std::uint32_t color, const sch::SchRecord& arc,
                                         const NativeArcDescription& description);

// The same on an admitted view, see-through as the view's page is printed.
SourceRenderResult<void> paint_native_shape(Slot slot, const SourceView& view, PaintSink& sink, std::uint32_t stroke_color,
                                            std::uint32_t fill_color);
SourceRenderResult<void> paint_native_arc(Slot slot, const SourceView& view, PaintSink& sink, std::uint32_t color,
                                          const PreparedArcBounds& bounds);

}  // namespace norvex::schematic
