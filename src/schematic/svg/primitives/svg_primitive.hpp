#pragma once

// One drawing command as SVG element text (empty when nothing is drawn): lines and arcs through
// the stroke writer, filled shapes, images and texts, each with the current transform folded in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"
#include "schematic/svg/stroke/stroke_contour.hpp"

namespace norvex::schematic::svg {

SvgRenderResult<std::string> write_svg_primitive(SvgWriterState& state, const paint_ir::PaintCommand& command,
                                                 std::uint64_t index);

// The stroke to draw: the given stroke itself, or `widened` made a copy of it widened to the
// minimum device width at the current transform and page scale.
SvgRenderResult<const paint_ir::Stroke*> resolve_svg_stroke_in(const SvgWriterState& state,
                                                               const paint_ir::Stroke& stroke, std::uint64_t command,
                                                               paint_ir::Stroke& widened);

// Closed figures through the stroke writer.
StrokeResult<std::string> stroke_svg_figures(const std::vector<std::vector<SvgPoint>>& figures,
                                             const paint_ir::Stroke& stroke, std::string_view extra,
                                             SvgWriterState& state);

}  // namespace norvex::schematic::svg
