#pragma once

// Arcs and elliptical arcs in two steps: their prepared bounds (an integer box from the radii
// and the angles, and the angles after the full-circle rule) and then their drawing from those
// bounds, the elliptical arc as one arc command.

#include <cstdint>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/painters/source_nontext_native/native_shapes.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// `record` is the Arc or EllipticalArc at `slot`.
SourceRenderResult<PreparedArcBounds> prepare_arc_bounds(std::uint64_t slot, const sch::SchRecord& record);

SourceRenderResult<void> paint_native_elliptical_arc(std::uint64_t slot, const sch::SchRecord& record,
                                                     const NativeShapeFrame& frame, std::uint32_t color,
                                                     const PreparedArcBounds& bounds, PaintSink& sink);
SourceRenderResult<void> emit_native_elliptical_arc(std::uint64_t slot, const NativeShapeFrame& frame,
                                                    const sch::EllipticalArcRecord& arc, std::uint32_t color,
                                                    float start, float end, PaintSink& sink);

// The same on an admitted view.
SourceRenderResult<PreparedArcBounds> prepare_arc_bounds(Slot slot, const SourceView& view);
SourceRenderResult<void> paint_native_elliptical_arc(Slot slot, const SourceView& view, std::uint32_t color,
                                                     const PreparedArcBounds& bounds, PaintSink& sink);

}  // namespace norvex::schematic
