#pragma once

#include <cstdint>
#include <string>

#include "schematic/document/paint_ir/paint_ir.hpp"
#include "schematic/svg/state/svg_writer_state.hpp"

namespace norvex::schematic::svg {

// The fill attributes of a brush, beginning with a space: a solid colour with its opacity, or
// a gradient or pattern definition appended to the state's definitions and a fill naming it.
SvgRenderResult<std::string> write_svg_paint_attributes(SvgWriterState& state, const paint_ir::Brush& brush,
                                                        std::uint64_t command);

}  // namespace norvex::schematic::svg
