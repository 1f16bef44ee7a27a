#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/state/svg_render_options.hpp"
#include "schematic/svg/svg_render_error.hpp"

namespace norvex::schematic::svg {

using SvgResourceMap = std::unordered_map<std::string_view, const paint_ir::PaintResource*>;

// A validated document as one SVG text: the page rectangle and size, the image resources as
// symbols, the scene group with the root transform, the walked commands, all under `limit`.
SvgRenderResult<std::string> write_svg_document(const paint_ir::PaintIrDocument& document, SvgRenderOptions options,
                                                SvgResourceMap resources, std::uint64_t limit);

}  // namespace norvex::schematic::svg
