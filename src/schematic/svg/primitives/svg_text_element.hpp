#pragma once

#include <cstdint>
#include <string>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"

namespace norvex::schematic::svg {

// A draw_text command as a text element with its lines, or as glyph outline paths for the fonts
// the options name; the transform that turns the y-up page into the text's y-down frame is in
// the element's own transform. A command whose extensions mark it a laid-out line of a note or a
// text frame is set at the face's own advances, every other on the print's raster. Appended to
// `out`, the element alone held to the output limit.
SvgRenderResult<void> write_svg_text_element(SvgWriterState& state, const paint_ir::DrawText& text,
                                             const paint_ir::PaintExtensions& extensions, std::uint64_t command,
                                             std::string& out);

}  // namespace norvex::schematic::svg
