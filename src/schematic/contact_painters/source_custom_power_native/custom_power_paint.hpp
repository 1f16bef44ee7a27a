#pragma once

// A custom power port drawn from its placed Line and Polygon copies, each painted by the
// ordinary line and polygon painters inside a source group of its own that carries no source.

#include <cstdint>
#include <span>

#include "sch/typed_record/sch_record.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The first view position of the children in the projected view (the sheet, the port, then
// the children in order).
inline constexpr std::uint64_t kFirstCustomChildPosition = 2;

// `port_mask` is the port's compile-mask byte: when it is not 0 every child is drawn in the
// dimmed `dim_color`. A child that draws nothing leaves no group behind. A polygon's fill marked
// Transparent is see-through only when `see_through` (as paint_native_polygon).
SourceRenderResult<void> paint_custom_power(std::span<const sch::SchRecord> children, std::uint8_t port_mask,
                                            std::uint32_t dim_color, const NativeShapeFrame& frame, PaintSink& sink,
                                            bool see_through = false);

// The same for the custom power port at `port` of an admitted view, as the power port painter
// calls it: the children are drawn as in a view of their own holding only the sheet, the port and
// them (charged to its own storage budget), each child taking the port's compile-mask byte and
// no source.
SourceRenderResult<void> paint_custom_power(std::span<const sch::SchRecord> children, Slot port, const SourceView& view,
                                            std::uint32_t dim_color, PaintSink& sink);

}  // namespace norvex::schematic
