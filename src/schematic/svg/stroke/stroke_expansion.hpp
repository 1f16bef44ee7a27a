#pragma once

// Every stroked outline is written here, one of two ways: natively, one SVG element with stroke
// attributes for the renderer to stroke; or expanded, where SVG's stroking cannot say it
// (triangle caps, different caps at the two ends, zero-length dashes): each dash its own
// butt-ended path, each cap a filled shape, each zero-length round dash a dot, in one group.

#include <string>
#include <string_view>
#include <vector>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"
#include "schematic/svg/stroke/stroke_contour.hpp"

namespace norvex::schematic::svg {

inline constexpr std::uint64_t kPieceElementLimit = 600000;
inline constexpr std::uint64_t kStrokeByteLimit = 67108864;  // 0x4000000
inline constexpr std::uint64_t kArcPieceLimit = 512;

// Appends the stroke text to `out` (nothing when nothing is drawn), the text alone held to the
// output limit; on a failure `out` may hold part of it. `extra` is written verbatim into the
// element, the transform attribute of the command.
StrokeResult<void> expand_svg_stroke(const std::vector<StrokeContour>& contours, const paint_ir::Stroke& stroke,
                                     std::string_view extra, SvgWriterState& state, std::string& out);
StrokeResult<void> write_arc_stroke(SvgPoint centre, const paint_ir::DrawArc& arc, const paint_ir::Stroke& stroke,
                                    std::string_view extra, SvgWriterState& state, std::string& out);
StrokeResult<void> write_ellipse_stroke(SvgPoint centre, double width_mil, double height_mil,
                                        const paint_ir::Stroke& stroke, std::string_view extra, SvgWriterState& state,
                                        std::string& out);
// Grows the document's stroke byte count by an element's length.
StrokeResult<void> count_stroke_bytes(SvgWriterState& state, std::uint64_t bytes);

}  // namespace norvex::schematic::svg
