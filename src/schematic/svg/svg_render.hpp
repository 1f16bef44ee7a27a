#pragma once

// The SVG writer's one entry. Takes a finished drawing-command document, the page options and
// an output byte limit; checks the document again end to end (collection sizes, header
// rectangles, image resources with their Base64, SHA-256, PNG header and pixel digest, every
// command through the document validation) and gives one deterministic SVG page, whole, or the
// first SvgRenderError.

#include <cstdint>
#include <string>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/state/svg_render_options.hpp"
#include "schematic/svg/svg_render_error.hpp"

namespace norvex::schematic::svg {

SvgRenderResult<std::string> render_paint_ir_svg(const paint_ir::PaintIrDocument& document, SvgRenderOptions options,
                                                 std::uint64_t output_limit);

}  // namespace norvex::schematic::svg
