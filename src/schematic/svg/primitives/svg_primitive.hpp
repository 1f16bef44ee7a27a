#pragma once

// One drawing command as SVG element text (none when nothing is drawn): lines and arcs through
// the stroke writer, filled shapes, images and texts, each with the current transform folded in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"
#include "schematic/svg/stroke/stroke_contour.hpp"

namespace norvex::schematic::svg {

// Appends the element to `out`, the element alone held to the output limit; on a failure `out`
// may hold part of it.
SvgRenderResult<void> write_svg_primitive(SvgWriterState& state, const paint_ir::PaintCommand& command,
                                          std::uint64_t index, std::string& out);

// The stroke to draw: the given stroke itself, or `widened` made a copy of it widened to the
// minimum device width at the current transform and page scale.
SvgRenderResult<const paint_ir::Stroke*> resolve_svg_stroke_in(const SvgWriterState& state,
                                                               const paint_ir::Stroke& stroke, std::uint64_t command,
                                                               paint_ir::Stroke& widened);

// Closed figures through the stroke writer, appended to `out`.
StrokeResult<void> stroke_svg_figures(const std::vector<std::vector<SvgPoint>>& figures, const paint_ir::Stroke& stroke,
                                      std::string_view extra, SvgWriterState& state, std::string& out);

}  // namespace norvex::schematic::svg
