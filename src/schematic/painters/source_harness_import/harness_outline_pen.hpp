#pragma once

// The pen a harness connector's brace and border are drawn with: the stroke of the connector's
// line width class, solid. Kept apart from the geometry accessors so that the contact analysis,
// which reads those, pulls in no stroke building.

#include <cstdint>
#include <string>

#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/paint_sink/accounting/source_render_error.hpp"

namespace norvex::schematic {

// A stored class above 3 draws as 3. The failures are the frame's pen-width mapping, with the
// connector's slot.
SourceRenderResult<paint_ir::Stroke> harness_outline_pen(std::uint64_t connector_slot, const NativeShapeFrame& frame,
                                                         std::string color_text, std::int64_t line_width);

}  // namespace norvex::schematic
