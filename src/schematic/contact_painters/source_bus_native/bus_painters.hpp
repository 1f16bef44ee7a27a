#pragma once

// Conductors: wires, buses and signal harnesses drawn as runs of equally compile-masked
// segments (a harness as a translucent band with hatches and a centre line), and bus entries as
// one line; each in its own source group closed after its junction dots.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/paint_sink.hpp"
#include "schematic/source/source_view/source_view.hpp"

namespace norvex::schematic {

// The sheet's AreaColor, or InvalidSource "sheet source is absent".
SourceRenderResult<std::uint32_t> sheet_area_color(const SourceDocument& document);

// The solid stroke of a colour text and a native pen width, widths mapped through the frame.
SourceRenderResult<paint_ir::Stroke> native_text_pen_stroke(std::uint64_t slot, std::int64_t pen_width,
                                                            std::string color, const NativeShapeFrame& frame);

// One flag per segment of the polyline at `slot`: 1 where both ends of the segment lie strictly
// inside one compile-mask rectangle, from the contact analysis's pieces of the slot.
SourceRenderResult<std::vector<std::uint8_t>> connection_mask_flags(const SourceDocument& document, Slot slot,
                                                                    const SourceView& view);

struct HarnessStroke {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::int64_t pen_width = 0;
  std::string color;
  bool operator==(const HarnessStroke&) const = default;
};
// The strokes of a signal harness in drawing order; the first failure of `action` ends the walk.
SourceRenderResult<void> for_each_harness_stroke(std::span<const NativeIntPoint> vertices,
                                                 std::span<const std::uint8_t> flags,
                                                 const std::array<std::uint32_t, 2>& colors, Slot slot,
                                                 std::int64_t pen_width,
                                                 const std::function<SourceRenderResult<void>(const HarnessStroke&)>& action);

SourceRenderResult<void> paint_native_bus(const SourceDocument& document, Slot slot, const SourceView& view,
                                          PaintSink& sink);
SourceRenderResult<void> paint_native_bus_entry(const SourceDocument& document, Slot slot, const SourceView& view,
                                                PaintSink& sink);
SourceRenderResult<void> paint_native_wire(const SourceDocument& document, Slot slot, const SourceView& view,
                                           PaintSink& sink);

}  // namespace norvex::schematic
