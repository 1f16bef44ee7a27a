/*
 * Builds the stroke of a harness connector by passing the frame, colour and capped width class to
 * class_pen_stroke with a fixed solid style.
 */
#include "schematic/painters/source_harness_import/harness_outline_pen.hpp"

#include <algorithm>
#include <utility>

#include "schematic/painters/source_nontext_native/native_emitters.hpp"

namespace norvex::schematic {

SourceRenderResult<paint_ir::Stroke> harness_outline_pen(std::uint64_t connector_slot, const NativeShapeFrame& frame,
                                                         std::string color_text, std::int64_t line_width) {
  constexpr std::int64_t kSolid = 0;
  // Only the top is capped: 7 becomes 3, while 0 or a negative class passes through unchanged.
  return class_pen_stroke(connector_slot, frame, std::move(color_text), std::min<std::int64_t>(line_width, 3), kSolid);
}

}  // namespace norvex::schematic
